#include "app/ApplicationLifetime.h"
#include "app/KNWindowLaunch.h"
#include "cache/StoreServices.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCApplication.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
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
    EXPECT_EQ(steps, std::vector<std::string> { "splash" });
    ASSERT_TRUE(startUp);
    startUp();
    EXPECT_EQ(steps, (std::vector<std::string> { "splash", "tab bar" }));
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
    env.driver->finishAnimations();
    auto splash = std::dynamic_pointer_cast<YCSplashViewController>(env.driver->window().rootViewController());
    ASSERT_TRUE(splash);
    auto tabBar = launch->mainTabBarController();
    ASSERT_TRUE(tabBar);
    EXPECT_EQ(splash->presentedViewController(), tabBar);
    EXPECT_EQ(YCAppDelegate::sharedDelegate()->mainTabBarController(), tabBar);
    EXPECT_TRUE(env.driver->findByText("More"));
    EXPECT_TRUE(StoreServices::shared());
    launch.reset();
    EXPECT_FALSE(StoreServices::shared());
    EXPECT_FALSE(YCAppDelegate::sharedDelegate());
}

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
    if (c.offlineFeatures)
        Preferences::setBool(true, keys::kMise);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    env.driver->finishAnimations();
    const auto opened = launch->openRoute(c.route);
    env.driver->finishAnimations();
    if (c.error) {
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code(), c.error);
        return;
    }
    ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
    EXPECT_EQ(env.driver->navigationStack().back()->storyboardIdentifier(), c.top);
}

INSTANTIATE_TEST_SUITE_P(Routes, WindowRouteTest,
    ::testing::Values(RouteCase { "MainIsTheFirstTab", "main", false, 0, "KNFeaturedViewController" },
        RouteCase { "SettingsOnAPhoneIsOnTheMorePage", "settings", false, 0, "KNSettingsViewController" },
        RouteCase { "DownloadsWithOfflineFeatures", "downloads", true, 0, "YCFoldersViewController" },
        RouteCase { "DownloadsWithoutOfflineFeaturesIsNotShown", "downloads", false, static_cast<long>(KNWindowLaunch::RouteError::NotShown), "" },
        RouteCase { "AnUnknownRoute", "nowhere", false, static_cast<long>(KNWindowLaunch::RouteError::Unknown), "" }),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST(WindowLaunchTest, AVideoLinkOpensInTheApplication)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    std::vector<std::string> opened;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNApplicationOpenVideoIDNotification,
        [&](const platform::Notification& n) { opened.push_back(platform::Value(n.userInfo)["videoID"].stringValue()); });
    EXPECT_TRUE(launch->openLink("https://www.youtube.com/watch?v=abcdefghijk&feature=share"));
    EXPECT_EQ(opened, std::vector<std::string> { "abcdefghijk" });
}

} // namespace
