#pragma once

#include "core/MovieFullscreen.h"
#include "core/OfflineFeatures.h"
#include "core/ProductSwitches.h"
#include "core/StartupHooks.h"
#include "core/YCLanguageTable.h"
#include "cache/StoreServices.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/app/Application.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/Value.h"
#include "platform/mpris/MprisService.h"
#include "platform/mpris/RemoteControlEvent.h"
#include "playback/YCActivePlayer.h"
#include "playback/YCPlayback.h"
#include "ui/chrome/YCTabBarController.h"
#include "ui/settings/YCSettingsSelectionInputDelegate.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class OperationQueue;
}

namespace kinora {

// The root object of the application: starts the shared services in a fixed order,
// owns them for the life of the process, answers what every screen asks of the
// application and reacts to the lifecycle events. Used on the main thread.
//
// Subsystems that are not part of this library reach the delegate through hooks:
// `StartupHooks` carries the steps that the account session, the local store and the
// download manager contribute to start-up and the lifecycle.
class YCAppDelegate : public YCSettingsSelectionInputDelegate, public std::enable_shared_from_this<YCAppDelegate> {
public:
    using StartupHooks = kinora::StartupHooks;

    YCAppDelegate();
    ~YCAppDelegate() override;

    // The application's delegate, once installed (nullptr before).
    static std::shared_ptr<YCAppDelegate> sharedDelegate();
    static void setSharedDelegate(std::shared_ptr<YCAppDelegate>);

    void setStartupHooks(StartupHooks hooks) { m_hooks = std::move(hooks); }

    // Launch and start-up.
    virtual bool didFinishLaunchingWithOptions();
    virtual bool initMise();
    virtual void startup();

    // Lifecycle events.
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive() { }
    void applicationWillTerminate();
    // End of process, after applicationWillTerminate: the services go, in the reverse
    // order of start-up.
    void releaseServices();

    // Product switches.
    bool enableQualitySelection() const { return ProductSwitches::enableQualitySelection; }
    bool channelShowsVideoOnly() const { return ProductSwitches::channelShowsVideoOnly; }
    bool loginDisabled() const { return ProductSwitches::loginDisabled; }
    bool downloadInDefaultQuality() const { return ProductSwitches::downloadInDefaultQuality; }
    std::string defaultFolderName() const { return ProductSwitches::defaultFolderName; }
    bool quickCacheDefault() const { return ProductSwitches::quickCacheDefault; }
    bool mise() const { return OfflineFeatures::enabled(); }
    void setMise(bool mise) { OfflineFeatures::setEnabled(mise); }

    // The root tab bar, presented over the splash by start-up in the window (none in a
    // command).
    const std::shared_ptr<YCTabBarController>& mainTabBarController() const { return m_mainTabBarController; }
    void setMainTabBarController(std::shared_ptr<YCTabBarController> tabBar) { m_mainTabBarController = std::move(tabBar); }

    bool movieInFullscreen() const { return MovieFullscreen::isOn(); }
    void setMovieInFullscreen(bool value) { MovieFullscreen::set(value); }
    bool interruptted() const { return m_interruptted; }
    void setInterruptted(bool value) { m_interruptted = value; }
    const std::string& shareMessage() const { return m_shareMessage; }

    // Remote controls: the player that started last receives the desktop's media keys
    // (play/pause, next, previous); registerAudioSession offers the controls on the
    // session bus once per process.
    std::shared_ptr<YCPlayback> activePlayerViewController() const { return YCActivePlayer::get(); }
    void setActivePlayerViewController(std::weak_ptr<YCPlayback> player) { YCActivePlayer::set(std::move(player)); }
    bool canBecomeFirstResponder() const { return true; }
    void registerAudioSession();
    void remoteControlReceivedWithEvent(const platform::mpris::RemoteControlEvent&);

    // Version and open count.
    void checkVersion();
    static std::string currentVersion();
    void updateOpenCount();
    std::int64_t openCount() const;

    // Directories.
    std::filesystem::path applicationDocumentsDirectory() const;
    std::filesystem::path applicationCacheDirectory() const;
    // Marks a file or directory so backups skip it; see the implementation for how.
    bool addSkipBackupAttributeToItemAtURL(const std::filesystem::path&) const;
    void saveContext();

    // Network.
    void startObserveReachibility();
    std::shared_ptr<platform::Reachability> reachWifi() const { return m_reachWifi; }
    void setReachWifi(std::shared_ptr<platform::Reachability> monitor) { m_reachWifi = std::move(monitor); }

    // Language.
    void initLocaleSystem();
    const platform::Array& availableLanguages() const { return m_availableLanguages; }
    const std::vector<std::string>& availableLanguageTitles() const { return m_availableLanguageTitles; }
    platform::Dictionary currentLanguage() const;
    std::string currentLanguageName() const;
    int currentLanguageIndex() const;
    std::string languageNameOfDictionary(const platform::Dictionary& entry) const;
    void setLanguage(const platform::Dictionary& entry);
    void onSelectChangedToIndex(YCSettingsSelectionInputViewController* selectionViewController, int index) override;
    // Applies the language at this index of the table as the picker's choice does.
    void selectLanguageAtIndex(int index);

    platform::BackgroundTaskIdentifier backgroundTask() const { return m_backgroundTask; }

    // The local store and its shared services, made by the createServices hook and kept
    // until shutdown (none before start-up).
    const std::shared_ptr<CoreDataStack>& coreDataStack() const { return StoreServices::shared().stack; }
    const std::shared_ptr<YCCoreDataCacheService>& coreDataCacheService() const { return StoreServices::shared().cache; }
    const std::shared_ptr<YCCoreDataHistoryService>& coreDataHistoryService() const { return StoreServices::shared().history; }
    const std::shared_ptr<YCCoreDataFolderService>& coreDataFolderService() const { return StoreServices::shared().folder; }
    const std::shared_ptr<YCCoreDataPBPlaylistService>& coreDataPBPlaylistService() const { return StoreServices::shared().playlist; }
    void setCoreDataServices(std::shared_ptr<CoreDataStack> stack, std::shared_ptr<YCCoreDataCacheService> cache,
        std::shared_ptr<YCCoreDataHistoryService> history, std::shared_ptr<YCCoreDataFolderService> folder,
        std::shared_ptr<YCCoreDataPBPlaylistService> playlist)
    {
        StoreServices::setShared({ std::move(stack), std::move(cache), std::move(history), std::move(folder), std::move(playlist) });
    }

    // The download manager, made by the createServices hook after the store services.
    const std::shared_ptr<YCVideoDownloadService>& videoDownloadService() const { return YCVideoDownloadService::sharedService(); }
    void setVideoDownloadService(std::shared_ptr<YCVideoDownloadService> service) { YCVideoDownloadService::setSharedService(std::move(service)); }

    // The language picker over the language table, reporting to this delegate.
    std::shared_ptr<YCSettingsSelectionInputViewController> localeSelectionViewController();

protected:
    StartupHooks m_hooks;

private:
    std::shared_ptr<YCTabBarController> m_mainTabBarController;
    std::unique_ptr<platform::mpris::MprisService> m_mediaControls;
    bool m_mediaControlsTried { false };
    bool m_interruptted { false };
    std::string m_shareMessage;
    std::shared_ptr<platform::Reachability> m_reachWifi;
    platform::Array m_availableLanguages;
    std::vector<std::string> m_availableLanguageTitles;
    // A single word, read and written by the main thread and the background waiter.
    std::atomic<platform::BackgroundTaskIdentifier> m_backgroundTask { platform::kBackgroundTaskInvalid };
};

} // namespace kinora
