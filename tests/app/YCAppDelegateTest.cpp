/*
 * Tests the application delegate on its own, without windows. Each test gets a fresh
 * AppEnvironment and KNAppDelegate. Start-up steps are replaced by StartupHooks callbacks that
 * record their names, so the order in which the delegate calls them can be checked. The tests
 * cover the stored offline switch, counting foreground entries, recording the version, a
 * background task that lasts until the download queue drains or time runs out, launch preparation,
 * language choice and marking items to be skipped by backup.
 */
#include "app/KNAppDelegate.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "tests/support/AppEnvironment.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace kinora;
using namespace std::chrono_literals;

class YCAppDelegateTest : public ::testing::Test {
protected:
    kinora::testing::AppEnvironment environment;
    std::shared_ptr<KNAppDelegate> delegate = std::make_shared<KNAppDelegate>();
};

TEST_F(YCAppDelegateTest, OfflineFeaturesFollowTheStoredSwitchInTheProductOnly)
{
    // initMise returns true, yet with no stored value the switch stays off.
    EXPECT_TRUE(delegate->initMise());
    EXPECT_FALSE(delegate->mise());
    Preferences::setBool(true, keys::kMise);
    delegate->initMise();
    EXPECT_TRUE(delegate->mise());

    // The base YCAppDelegate reports the switch as on even when false is stored; only the product
    // delegate follows the stored value.
    auto base = std::make_shared<YCAppDelegate>();
    Preferences::setBool(false, keys::kMise);
    base->initMise();
    EXPECT_TRUE(base->mise());
}

TEST_F(YCAppDelegateTest, ForegroundCountsOpensAndStartupRecordsTheVersion)
{
    EXPECT_EQ(delegate->openCount(), 0);
    delegate->applicationWillEnterForeground();
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(delegate->openCount(), 2);

    std::vector<std::string> steps;
    YCAppDelegate::StartupHooks hooks;
    hooks.restoreCookies = [&] { steps.push_back("cookies"); };
    hooks.loadUserProfileIfSignedIn = [&] { steps.push_back("profile"); };
    hooks.createServices = [&] { steps.push_back("services"); };
    // The tab bar step reads the stored version, which proves the version is written before the
    // tab bar appears.
    hooks.presentMainTabBar = [&] { steps.push_back("tabbar:" + Preferences::stringForKey(keys::kVersion)); };
    delegate->setStartupHooks(hooks);
    delegate->startup();
    EXPECT_EQ(steps, (std::vector<std::string> { "cookies", "profile", "services", "tabbar:" + YCAppDelegate::currentVersion() }));
    // Reading the defaults again from storage shows the version was saved, not just held by the
    // delegate.
    environment.reopenDefaults();
    EXPECT_EQ(environment.defaults().objectForKey(keys::kVersion).stringValue(), YCAppDelegate::currentVersion());
}

TEST_F(YCAppDelegateTest, BackgroundTaskLastsUntilTheDownloadQueueDrains)
{
    // A width of 3 lets both operations run at once. Each blocks on released until release is set,
    // so the queue is still busy when the delegate enters the background.
    platform::OperationQueue downloads(3);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    for (int i = 0; i < 2; ++i) {
        downloads.addOperation([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        });
    }
    YCAppDelegate::StartupHooks hooks;
    int saves = 0;
    hooks.saveContext = [&] { ++saves; };
    hooks.downloadQueue = [&] { return &downloads; };
    delegate->setStartupHooks(hooks);

    delegate->applicationDidEnterBackground();
    EXPECT_EQ(saves, 1);
    // Because the queue is not empty, entering the background saves once and opens exactly one
    // background task.
    EXPECT_NE(delegate->backgroundTask(), platform::kBackgroundTaskInvalid);
    EXPECT_EQ(platform::Application::shared().activeBackgroundTaskCount(), 1u);
    {
        // release is set under the mutex before notifying, so a waiter checking the predicate
        // cannot miss it.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The task ends on its own once the queue drains, and the stored identifier is reset to
    // invalid.
    EXPECT_TRUE(environment.mainLoop().runUntil([&] { return platform::Application::shared().activeBackgroundTaskCount() == 0; }, 10s));
    EXPECT_EQ(delegate->backgroundTask(), platform::kBackgroundTaskInvalid);
}

TEST_F(YCAppDelegateTest, BackgroundTaskEndsOnExpiryOrReturnToForeground)
{
    platform::OperationQueue stuck(0); // width 0: never drains on its own
    stuck.addOperation([] {});
    YCAppDelegate::StartupHooks hooks;
    hooks.downloadQueue = [&] { return &stuck; };
    delegate->setStartupHooks(hooks);

    delegate->applicationDidEnterBackground();
    // Advancing the fake clock by the full limit causes expiry, which must end the task even
    // though the queue never drains.
    environment.clock().advance(platform::Application::kBackgroundTimeLimit);
    EXPECT_EQ(delegate->backgroundTask(), platform::kBackgroundTaskInvalid);
    EXPECT_EQ(platform::Application::shared().activeBackgroundTaskCount(), 0u);

    delegate->applicationDidEnterBackground();
    EXPECT_EQ(platform::Application::shared().activeBackgroundTaskCount(), 1u);
    // Returning to the foreground ends the second task before any expiry.
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(platform::Application::shared().activeBackgroundTaskCount(), 0u);
    stuck.setMaxConcurrentOperationCount(1); // lets the waiter finish before the queue goes away
    stuck.waitUntilAllOperationsAreFinished();
    environment.mainLoop().runUntil([] { return false; }, 50ms);
}

TEST_F(YCAppDelegateTest, LaunchPreparesTheShareMessageLanguageAndHooksInOrder)
{
    std::vector<std::string> steps;
    YCAppDelegate::StartupHooks hooks;
    hooks.skinCustomStyles = [&] { steps.push_back("styles"); };
    hooks.registerAudioSession = [&] { steps.push_back("audio"); };
    delegate->setStartupHooks(hooks);
    delegate->setReachWifi(platform::Reachability::create(environment.home()));
    // Launch calls the hooks in order, styles before audio.
    EXPECT_TRUE(delegate->didFinishLaunchingWithOptions());
    EXPECT_EQ(steps, (std::vector<std::string> { "styles", "audio" }));
    EXPECT_NE(delegate->shareMessage().find("Kinora for YouTube"), std::string::npos);
    // The placeholder must have been filled in, so none is left in the share message.
    EXPECT_EQ(delegate->shareMessage().find("%@"), std::string::npos);
    EXPECT_FALSE(delegate->availableLanguageTitles().empty());
}

TEST_F(YCAppDelegateTest, LanguageChoiceIsStoredAppliedAndAnnouncedOnce)
{
    delegate->initLocaleSystem();
    // At least three languages are needed because index 2 is chosen below.
    ASSERT_GE(delegate->availableLanguages().size(), 3u);
    // A fresh locale system starts at index 0 and writes the choice to the defaults at once.
    EXPECT_EQ(delegate->currentLanguageIndex(), 0);
    environment.reopenDefaults();
    EXPECT_TRUE(environment.defaults().hasKey(keys::kCurrentLanguage));
    EXPECT_NE(delegate->availableLanguageTitles()[0].find(" ("), std::string::npos); // "Automatic (en)"

    int posts = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(YCAppDelegateLocaleChangedNotification,
        [&](const platform::Notification&) { ++posts; }, delegate.get());
    // Choosing the index already in use posts nothing.
    delegate->onSelectChangedToIndex(nullptr, 0);
    EXPECT_EQ(posts, 0);
    delegate->onSelectChangedToIndex(nullptr, 2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(delegate->currentLanguageIndex(), 2);
    // In this list, index 2 applies the de language code.
    EXPECT_EQ(platform::LanguageSwitcher::shared().currentCode(), "de");
    delegate->onSelectChangedToIndex(nullptr, 2);
    // Repeating the current choice, or an out-of-range index such as 99, leaves the post count at
    // 1.
    delegate->onSelectChangedToIndex(nullptr, 99);
    EXPECT_EQ(posts, 1);
    delegate->onSelectChangedToIndex(nullptr, 0);
    EXPECT_EQ(posts, 2);
}

TEST_F(YCAppDelegateTest, SkipBackupMarksDirectoriesWithATagAndFilesWithAnAttribute)
{
    // A path that does not exist cannot be marked, so the call returns false.
    EXPECT_FALSE(delegate->addSkipBackupAttributeToItemAtURL(environment.home() / "missing"));

    const auto directory = environment.home() / "videos";
    std::filesystem::create_directories(directory);
    EXPECT_TRUE(delegate->addSkipBackupAttributeToItemAtURL(directory));
    // A directory is marked by a CACHEDIR.TAG file whose first line is the standard fixed
    // signature.
    std::ifstream tag(directory / "CACHEDIR.TAG");
    std::string firstLine;
    std::getline(tag, firstLine);
    EXPECT_EQ(firstLine, "Signature: 8a477f597d28d172789f06886806bc55");

    const auto file = environment.home() / "clip.mp4";
    std::ofstream(file) << "x";
    std::vector<std::string> lines;
    platform::ScopedLogCapture capture([&](const std::string& line) { lines.push_back(line); });
    // A file is marked with an extended attribute. Where the filesystem refuses user attributes
    // the call fails, so the test only requires the result to match whether the attribute exists.
    const bool marked = delegate->addSkipBackupAttributeToItemAtURL(file);
    char value[16] = {};
    const bool attributeSet = ::getxattr(file.c_str(), "user.xdg.robots.backup", value, sizeof value) > 0;
    EXPECT_EQ(marked, attributeSet);
    // On failure exactly one log line is written, and it starts with the error text naming the
    // file.
    if (!marked) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Error excluding clip.mp4 from backup ", 0), 0u);
    }
}
