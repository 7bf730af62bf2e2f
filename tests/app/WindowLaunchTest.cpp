/*
 * Tests the window's start-up order and its routing. ApplicationLifetime::launch runs launch and
 * then hands the rest of start-up to the showSplash callback. Only when that continuation runs are
 * the store services created, the version recorded and the tab bar presented. Destroying the
 * returned object shuts everything down. KNWindowLaunch::start does the same on a real window. Its
 * openRoute and openLink are then checked against the navigation stack through parameterised
 * suites. Each test clears the shared delegate first, so no test inherits one from an earlier
 * test.
 */
#include "app/ApplicationLifetime.h"
#include "app/KNWindowLaunch.h"
#include "cache/StoreServices.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCApplication.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "playback/screens/YCVideoDetailViewController.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCSplashViewController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

TEST(WindowLaunchTest, StartUpWaitsForTheSplashAndPresentsTheTabBarLast)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    std::vector<std::string> steps;
    std::function<void()> startUp;
    ApplicationLifetime::Options options;
    options.withScreens = true;
    // showSplash receives the remainder of start-up as rest and must keep it. Nothing after the
    // splash runs until the test calls it, which is how the order of the steps is observed.
    options.showSplash = [&](std::function<void()> rest) {
        // Launch has run (the look is installed), start-up has not (no store yet).
        steps.push_back("splash");
        EXPECT_TRUE(Appearance::shared().switchOnTintColor.has_value());
        EXPECT_FALSE(StoreServices::shared());
        startUp = std::move(rest);
    };
    options.presentMainTabBar = [&] {
        steps.push_back("tab bar");
        EXPECT_TRUE(StoreServices::shared()) << "the services come before the tab bar";
        EXPECT_FALSE(Preferences::stringForKey(keys::kVersion).empty()) << "the version is recorded before the tab bar";
    };
    auto application = ApplicationLifetime::launch(std::move(options));
    ASSERT_TRUE(application);
    // Right after launch only the splash step has happened, so the tab bar cannot appear before
    // start-up continues.
    EXPECT_EQ(steps, std::vector<std::string> { "splash" });
    ASSERT_TRUE(startUp);
    startUp();
    EXPECT_EQ(steps, (std::vector<std::string> { "splash", "tab bar" }));
    // Resetting the last owner is the shutdown, so the shared services and the shared delegate
    // must both be gone afterwards.
    application.reset();
    EXPECT_FALSE(StoreServices::shared()) << "shutdown releases the services";
    EXPECT_FALSE(YCAppDelegate::sharedDelegate());
}

TEST(WindowLaunchTest, TheWindowShowsTheTabBarOverTheSplashAndShutsDownWhenDone)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    // Finishing the animations lets the splash present the tab bar.
    env.driver->finishAnimations();
    auto splash = std::dynamic_pointer_cast<YCSplashViewController>(env.driver->window().rootViewController());
    ASSERT_TRUE(splash);
    auto tabBar = launch->mainTabBarController();
    ASSERT_TRUE(tabBar);
    // The splash stays as the window's root and the tab bar is presented over it. The delegate
    // must hand out the same tab bar instance.
    EXPECT_EQ(splash->presentedViewController(), tabBar);
    EXPECT_EQ(YCAppDelegate::sharedDelegate()->mainTabBarController(), tabBar);
    EXPECT_TRUE(env.driver->findByText("More"));
    EXPECT_TRUE(StoreServices::shared());
    launch.reset();
    EXPECT_FALSE(StoreServices::shared());
    EXPECT_FALSE(YCAppDelegate::sharedDelegate());
}

// One row of the route table. offlineFeatures stores the kMise switch before launch. top is the
// storyboard identifier expected at the top of the navigation stack.
struct RouteCase {
    std::string name;
    std::string route;
    bool offlineFeatures;
    long error; // 0: shown
    std::string top;
};

// Printed by name, so a failing case names itself.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class WindowRouteTest : public ::testing::TestWithParam<RouteCase> { };

TEST_P(WindowRouteTest, OpensTheRoutesScreen)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    // The switch is stored before start, so the launched window sees offline features enabled from
    // the outset.
    if (c.offlineFeatures)
        Preferences::setBool(true, keys::kMise);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    env.driver->finishAnimations();
    const auto opened = launch->openRoute(c.route);
    env.driver->finishAnimations();
    // Error cases stop once the code matches, and their empty top is never compared.
    if (c.error) {
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code(), c.error);
        return;
    }
    // Printing the error's description makes a failed case say why the route was refused.
    ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
    EXPECT_EQ(env.driver->navigationStack().back()->storyboardIdentifier(), c.top);
}

// The final lambda names each generated test after its case, so case names must be unique and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(Routes, WindowRouteTest,
    ::testing::Values(RouteCase { "MainIsTheFirstTab", "main", false, 0, "KNFeaturedViewController" },
        RouteCase { "SettingsOnAPhoneIsOnTheMorePage", "settings", false, 0, "KNSettingsViewController" },
        RouteCase { "GeneralSettingsOverTheSettingsTab", "settings/general", false, 0, "YCSettingsGeneralViewController" },
        RouteCase { "PlayerSettings", "settings/playback", false, 0, "KNSettingsPlaybackViewController" },
        RouteCase { "CacheSettings", "settings/cache", true, 0, "KNSettingsCacheViewController" },
        RouteCase { "TheFaq", "faq", false, 0, "KNSettingsFAQViewController" },
        RouteCase { "DownloadsWithOfflineFeatures", "downloads", true, 0, "YCFoldersViewController" },
        RouteCase { "DownloadsWithoutOfflineFeaturesIsNotShown", "downloads", false, static_cast<long>(KNWindowLaunch::RouteError::NotShown), "" },
        RouteCase { "AnUnknownRoute", "nowhere", false, static_cast<long>(KNWindowLaunch::RouteError::Unknown), "" },
        // Signed out, the account tab's page (which says to sign in) instead of an empty list.
        RouteCase { "SubscriptionsSignedOutIsTheAccountTab", "subscriptions", false, 0, "KNAccountViewController" }),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

// idiom chooses the phone or tablet layout for the test environment.
struct LinkCase {
    std::string name;
    UserInterfaceIdiom idiom;
    // The link comes before start-up has made the tabs (`kinora URL` opening the window).
    bool beforeStartUp;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class WindowLinkTest : public ::testing::TestWithParam<LinkCase> { };

TEST_P(WindowLinkTest, AVideoLinkOpensItsDetailScreenOnTheSearchTab)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env(c.idiom);
    YCAppDelegate::setSharedDelegate(nullptr);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    // In running cases start-up finishes and another tab is brought forward, so the link must
    // switch tabs.
    if (!c.beforeStartUp) {
        env.driver->finishAnimations();
        ASSERT_TRUE(launch->mainTabBarController());
        // Another tab is in front when the link comes.
        ASSERT_TRUE(launch->openRoute("featured").ok());
        env.driver->finishAnimations();
    } else {
        // Otherwise the tabs must not exist yet when the link arrives.
        ASSERT_FALSE(launch->mainTabBarController());
    }
    std::vector<std::string> posted;
    // The observer records the videoID of every open-video notification, which shows how many
    // times the video was posted.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNApplicationOpenVideoIDNotification,
        [&](const platform::Notification& n) { posted.push_back(platform::Value(n.userInfo)["videoID"].stringValue()); });
    // The link carries an extra parameter after the ID, yet only the ID must be posted, and only
    // once.
    EXPECT_TRUE(launch->openLink("https://www.youtube.com/watch?v=abcdefghijk&feature=share"));
    env.driver->finishAnimations();
    env.driver->finishAnimations();
    EXPECT_EQ(posted, std::vector<std::string> { "abcdefghijk" });
    const auto stack = env.driver->navigationStack();
    // Both layouts must leave the search screen at the root of the stack and the video's detail
    // screen on top.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack.front()->storyboardIdentifier(), "YCSearchViewController");
    auto detail = std::dynamic_pointer_cast<YCVideoDetailViewController>(stack.back());
    ASSERT_TRUE(detail) << stack.back()->storyboardIdentifier();
    EXPECT_EQ(detail->videoID(), "abcdefghijk");
}

// Both cases let start-up finish first. They differ only in the phone or tablet idiom.
INSTANTIATE_TEST_SUITE_P(Links, WindowLinkTest,
    ::testing::Values(LinkCase { "PhoneRunning", UserInterfaceIdiom::Phone, false }, LinkCase { "TabletRunning", UserInterfaceIdiom::Pad, false }),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

} // namespace
