/*
 * Holds the process-wide delegate behind a mutex and runs launch, start-up and lifecycle steps,
 * most of them through optional hooks. Launch loads the language table, applies the stored
 * language and starts Wi-Fi reachability. Going to the background saves state, backs up cookies
 * and keeps a background task open until the download queue drains. Preferences keep the version
 * string, the open count and the chosen language; the picker or selectLanguageAtIndex stores a new
 * choice and announces it with a locale-changed notification. The member registerAudioSession
 * starts the media-key service at most once, and that service forwards media keys to the active
 * player.
 */
#include "app/YCAppDelegate.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCLanguageTable.h"
#include "platform/foundation/Directories.h"
#include "ui/settings/YCLocaleSelection.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "playback/YCPlaybackNotifications.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#ifndef KINORA_SHORT_VERSION
// Both version macros fall back to empty strings, so currentVersion joins whatever is defined:
// "2.4" and "117" give "2.4.117", and neither defined gives ".".
#define KINORA_SHORT_VERSION ""
#endif
#ifndef KINORA_BUILD_NUMBER
#define KINORA_BUILD_NUMBER ""
#endif

namespace kinora {

namespace {

// The mutex lets the two accessors run from any thread; readers get their own copy of the pointer,
// which keeps that delegate alive after another is installed.
std::mutex g_delegateMutex;
std::shared_ptr<YCAppDelegate> g_delegate;

// Every hook is optional: an empty function is skipped, so a default StartupHooks turns each hook
// step into nothing.
void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

YCAppDelegate::YCAppDelegate()
{
    // A new delegate starts with the offline features on, until initMise decides.
    OfflineFeatures::setEnabled(true);
}

YCAppDelegate::~YCAppDelegate() = default;

std::shared_ptr<YCAppDelegate> YCAppDelegate::sharedDelegate()
{
    std::lock_guard lock(g_delegateMutex);
    return g_delegate;
}

void YCAppDelegate::setSharedDelegate(std::shared_ptr<YCAppDelegate> delegate)
{
    std::lock_guard lock(g_delegateMutex);
    g_delegate = std::move(delegate);
}

bool YCAppDelegate::didFinishLaunchingWithOptions()
{
    m_shareMessage = platform::formatPlaceholders(platform::LanguageSwitcher::shared().localizedString("Share_App_Message"), { ProductSwitches::productName });
    initLocaleSystem();
    startObserveReachibility();
    call(m_hooks.skinCustomStyles);
    call(m_hooks.registerAudioSession);
    return true;
}

bool YCAppDelegate::initMise()
{
    setMise(true);
    return true;
}

void YCAppDelegate::startup()
{
    // The hooks run in this fixed order, the version is stored after the services exist and the
    // tab bar comes last; each unset hook is skipped.
    call(m_hooks.restoreCookies);
    call(m_hooks.loadUserProfileIfSignedIn);
    call(m_hooks.createServices);
    checkVersion();
    call(m_hooks.presentMainTabBar);
}

void YCAppDelegate::applicationWillResignActive()
{
    saveContext();
}

void YCAppDelegate::registerAudioSession()
{
    // The media controls come once per process; without a session bus the application
    // goes on without them, saying so once.
    if (m_mediaControlsTried)
        return;
    // Marked before the attempt, so a failed start is not retried by later calls and its log line
    // appears once.
    m_mediaControlsTried = true;
    // The callback holds only a weak pointer, so the media service does not keep the delegate
    // alive; events arriving after the delegate is gone are dropped.
    std::weak_ptr<YCAppDelegate> weak = weak_from_this();
    auto started = platform::mpris::MprisService::start([weak](const platform::mpris::RemoteControlEvent& event) {
        if (const auto self = weak.lock())
            self->remoteControlReceivedWithEvent(event);
    });
    if (started)
        m_mediaControls = std::move(*started);
    else
        platform::logLine("No media controls: " + started.error().localizedDescription());
}

void YCAppDelegate::remoteControlReceivedWithEvent(const platform::mpris::RemoteControlEvent& event)
{
    using Event = platform::mpris::RemoteControlEvent;
    // Only remote-control events act, and only when a player is active; other subtypes fall to the
    // default and do nothing.
    if (event.type != Event::TypeRemoteControl)
        return;
    const auto player = activePlayerViewController();
    if (!player)
        return;
    switch (event.subtype) {
    case Event::SubtypeTogglePlayPause:
        player->playOrPause();
        break;
    case Event::SubtypeNextTrack:
        player->next();
        break;
    case Event::SubtypePreviousTrack:
        player->prev();
        break;
    // A headset's or an applet's own Play, Pause and Stop reach the player too; stopping
    // pauses, which keeps the place.
    case Event::SubtypePlay:
        player->play();
        break;
    case Event::SubtypePause:
    case Event::SubtypeStop:
        player->pause();
        break;
    default:
        break;
    }
}

void YCAppDelegate::applicationDidEnterBackground()
{
    platform::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
    saveContext();
    call(m_hooks.backupCookies);

    auto& application = platform::Application::shared();
    std::weak_ptr<YCAppDelegate> weakThis = weak_from_this();
    // The atomic exchange hands the stored identifier to one ender only (this expiry handler, the
    // download waiter or the return to the foreground); the others get kBackgroundTaskInvalid.
    m_backgroundTask = application.beginBackgroundTask([weakThis] {
        if (auto self = weakThis.lock())
            platform::Application::shared().endBackgroundTask(self->m_backgroundTask.exchange(platform::kBackgroundTaskInvalid));
    });

    // Without a downloadQueue hook the waiter has nothing to wait for and ends the task at once.
    platform::OperationQueue* downloads = m_hooks.downloadQueue ? m_hooks.downloadQueue() : nullptr;
    // The waiter holds the delegate strongly: the delegate lives for the process anyway,
    // and the task must be ended even if the waiter is the last one to care.
    auto self = shared_from_this();
    // The wait blocks a thread of the global queue, not the main thread that runs this handler.
    platform::OperationQueue::globalQueue().addOperation([self, downloads] {
        if (downloads)
            downloads->waitUntilAllOperationsAreFinished();
        platform::Application::shared().endBackgroundTask(self->m_backgroundTask.exchange(platform::kBackgroundTaskInvalid));
    });
}

void YCAppDelegate::applicationWillEnterForeground()
{
    call(m_hooks.registerAudioSession);
    // Coming back ends any background task still open, even before the waiter has finished.
    platform::Application::shared().endBackgroundTask(m_backgroundTask.exchange(platform::kBackgroundTaskInvalid));
    updateOpenCount();
    call(m_hooks.restoreCookies);
}

void YCAppDelegate::applicationWillTerminate()
{
    saveContext();
    call(m_hooks.backupCookies);
}

void YCAppDelegate::releaseServices()
{
    call(m_hooks.releaseServices);
    if (m_reachWifi)
        m_reachWifi->stopNotifier();
}

void YCAppDelegate::saveContext()
{
    call(m_hooks.saveContext);
}

void YCAppDelegate::checkVersion()
{
    Preferences::setString(currentVersion(), keys::kVersion);
}

std::string YCAppDelegate::currentVersion()
{
    return std::string(KINORA_SHORT_VERSION) + "." + KINORA_BUILD_NUMBER;
}

void YCAppDelegate::updateOpenCount()
{
    Preferences::setInteger(openCount() + 1, keys::kOpenCount);
}

std::int64_t YCAppDelegate::openCount() const
{
    return Preferences::integerForKey(keys::kOpenCount);
}

std::filesystem::path YCAppDelegate::applicationDocumentsDirectory() const
{
    return platform::Directories::current().documents;
}

std::filesystem::path YCAppDelegate::applicationCacheDirectory() const
{
    return platform::Directories::current().caches;
}

bool YCAppDelegate::addSkipBackupAttributeToItemAtURL(const std::filesystem::path& item) const
{
    return platform::addSkipBackupAttribute(item);
}

void YCAppDelegate::startObserveReachibility()
{
    // The monitor is made once, unless setReachWifi supplied one; the notifier is started on every
    // call.
    if (!m_reachWifi)
        m_reachWifi = platform::Reachability::reachabilityForLocalWiFi();
    m_reachWifi->startNotifier();
}

void YCAppDelegate::initLocaleSystem()
{
    m_availableLanguages = YCLanguageTable::shared().entries();
    m_availableLanguageTitles.clear();
    for (const auto& entry : m_availableLanguages) {
        const auto* dictionary = entry.asDictionary();
        // A non-dictionary entry gets an empty title, so titles keep the same indexes as the
        // entries that the picker and selectLanguageAtIndex use.
        m_availableLanguageTitles.push_back(dictionary ? languageNameOfDictionary(*dictionary) : std::string());
    }
    setLanguage(currentLanguage());
}

platform::Dictionary YCAppDelegate::currentLanguage() const
{
    // The table's default is the first entry, stored on first read.
    auto stored = Preferences::objectForKey(keys::kCurrentLanguage);
    if (const auto* dictionary = stored.asDictionary())
        return *dictionary;
    // Anything stored that is not a dictionary gives an empty one, whose empty "value" makes
    // setLanguage follow the device.
    return {};
}

std::string YCAppDelegate::currentLanguageName() const
{
    return platform::Value(currentLanguage())["name"].stringValue();
}

int YCAppDelegate::currentLanguageIndex() const
{
    const auto value = platform::Value(currentLanguage())["value"];
    // Before initLocaleSystem fills the list, the language table itself is searched; when no entry
    // has a matching "value", the index is 0.
    const auto& languages = m_availableLanguages.empty() ? YCLanguageTable::shared().entries() : m_availableLanguages;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i]["value"] == value)
            return static_cast<int>(i);
    }
    return 0;
}

std::string YCAppDelegate::languageNameOfDictionary(const platform::Dictionary& entry) const
{
    const platform::Value value(entry);
    const std::string title = platform::LanguageSwitcher::shared().localizedString(value["name"].stringValue());
    // An entry with an empty "value" stands for the device language, and its title gets the first
    // preferred language added: a title "Device" with "de" first gives "Device (de)".
    if (!value["value"].stringValue().empty())
        return title;
    return platform::formatPlaceholders("%@ (%@)", { title, platform::LanguageSwitcher::preferredLanguages().front() });
}

void YCAppDelegate::setLanguage(const platform::Dictionary& entry)
{
    const std::string code = platform::Value(entry)["value"].stringValue();
    if (!code.empty())
        platform::LanguageSwitcher::shared().setLanguage(code);
    else
        platform::LanguageSwitcher::shared().resetToDevice();
}

std::shared_ptr<YCSettingsSelectionInputViewController> YCAppDelegate::localeSelectionViewController()
{
    // The delegate passes itself, so the picker's choice comes back through
    // onSelectChangedToIndex.
    return languageSelectionViewController(shared_from_this(), availableLanguageTitles(), currentLanguageIndex());
}

void YCAppDelegate::onSelectChangedToIndex(YCSettingsSelectionInputViewController*, int index)
{
    selectLanguageAtIndex(index);
}

void YCAppDelegate::selectLanguageAtIndex(int index)
{
    const auto& languages = m_availableLanguages.empty() ? YCLanguageTable::shared().entries() : m_availableLanguages;
    // Out-of-range indexes are ignored without a message; the language command checks bounds
    // itself so it can report them.
    if (index < 0 || static_cast<std::size_t>(index) >= languages.size())
        return;
    const auto* entry = languages[static_cast<std::size_t>(index)].asDictionary();
    // Choosing the language that is already current stores nothing and posts no notification.
    if (!entry || *entry == currentLanguage())
        return;
    // Stored, then applied, then announced: observers of the locale notification that read
    // currentLanguage see the new entry.
    Preferences::setObject(*entry, keys::kCurrentLanguage);
    setLanguage(*entry);
    platform::NotificationCenter::defaultCenter().post(YCAppDelegateLocaleChangedNotification, this);
}

} // namespace kinora
