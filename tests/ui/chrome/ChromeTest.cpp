/*
 * Checks the chrome controllers: the ads display controller's container, the plain tab bar
 * controller's selection and delegate calls, the navigation controller's orientations and bar per
 * idiom, and the loading controller's spinner. Each test builds its own UI test environment and
 * uses the pad idiom where orientation or size depends on it.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCLoadingViewController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YZPlainTabBarController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// Allows every orientation so the driver can rotate it; the base class reports portrait only, as
// the next test checks.
struct RotatingHost : YCAdsDisplayViewController {
    unsigned supportedInterfaceOrientations() const override { return InterfaceOrientationMaskAll; }
};

TEST(YCAdsDisplayViewControllerTest, TheContainerFollowsTheViewThroughRotation)
{
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Pad);
    auto host = std::make_shared<RotatingHost>();
    env.driver->setRootViewController(host);
    EXPECT_TRUE(host->container()->clipsToBounds());
    // Before rotation the container frame equals the view bounds. After the turn to landscape the
    // bounds become 1024x768, and the container must follow them.
    EXPECT_EQ(host->container()->frame(), host->view()->bounds());
    ASSERT_TRUE(env.driver->rotate(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(host->view()->bounds().size, (Size { 1024, 768 }));
    EXPECT_EQ(host->container()->frame(), host->view()->bounds());
}

TEST(YCAdsDisplayViewControllerTest, OnlyStoryboardScenesStretchWithTheirSuperviewAndDefaultIsPortrait)
{
    kinora::testing::UiTestEnvironment env;
    auto inCode = std::make_shared<YCAdsDisplayViewController>();
    // Built in code, the view keeps a fixed size. Built from the storyboard, it stretches with its
    // superview.
    EXPECT_EQ(inCode->view()->autoresizingMask(), AutoresizingNone);
    auto fromStoryboard = KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier("YCAdsDisplayViewController");
    EXPECT_EQ(fromStoryboard->view()->autoresizingMask(), AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    EXPECT_EQ(inCode->supportedInterfaceOrientations(), InterfaceOrientationMaskPortrait);

    // Either way the container fills the view after a layout pass.
    inCode->view()->setFrame({ 0, 0, 200, 300 });
    // Layout runs on demand, so the container's frame is checked only after layoutIfNeeded.
    inCode->view()->layoutIfNeeded();
    EXPECT_EQ(inCode->container()->frame(), (Rect { 0, 0, 200, 300 }));
}

TEST(YZPlainTabBarControllerTest, ShowsOneChildAtATimeAndTellsItsDelegate)
{
    kinora::testing::UiTestEnvironment env;
    struct Delegate : YZPlainTabBarControllerDelegate {
        int changes = 0;
        // Counts each selection change the controller reports.
        void selectedTabDidChange(YZPlainTabBarController&) override { ++changes; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto tabs = std::make_shared<YZPlainTabBarController>();
    tabs->setDelegate(delegate);
    // -1 means nothing is selected, and adding an empty list keeps it that way.
    EXPECT_EQ(tabs->selectedIndex(), -1);
    auto info = std::make_shared<ViewController>();
    auto comments = std::make_shared<ViewController>();
    env.driver->setRootViewController(tabs);
    tabs->addViewControllers({});
    EXPECT_EQ(tabs->selectedIndex(), -1);
    tabs->addViewControllers({ info, comments });
    // The first non-empty list selects index 0 and tells the delegate once.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_TRUE(info->isVisible());
    tabs->addViewControllers({ std::make_shared<ViewController>() }); // only once
    // The later list is ignored, so two controllers remain.
    EXPECT_EQ(tabs->viewControllers().size(), 2u);

    tabs->setSelectedIndex(1);
    EXPECT_EQ(delegate->changes, 2);
    // The previous child's view leaves the screen, as well as being reported not visible.
    EXPECT_FALSE(env.driver->isOnScreen(info->view()));
    EXPECT_TRUE(comments->isVisible());
    EXPECT_FALSE(info->isVisible());
    tabs->setSelectedIndex(1);
    // Selecting the current index again, or an index out of range, changes neither the selection
    // nor the delegate count.
    tabs->setSelectedIndex(5);
    EXPECT_EQ(delegate->changes, 2);
    EXPECT_EQ(tabs->selectedIndex(), 1);

    tabs->view()->setFrame({ 0, 0, 300, 200 });
    env.driver->settle();
    // After settling, the selected child fills the resized tab controller's view.
    EXPECT_EQ(comments->view()->frame(), (Rect { 0, 0, 300, 200 }));
}

TEST(YCNavigationControllerTest, PortraitOnPhonesAnyOnTablets)
{
    {
        // The phone environment lives in an inner scope, so it is destroyed before the pad one is
        // built.
        kinora::testing::UiTestEnvironment env;
        auto navigation = std::make_shared<YCNavigationController>(std::make_shared<ViewController>());
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), InterfaceOrientationMaskPortrait);
        EXPECT_EQ(navigation->navigationBar()->barStyle(), BarStyle::Black);
        EXPECT_EQ(navigation->navigationBar()->titleTextAttributes().font->fontName(), "TimesNewRomanPSMT");
    }
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Pad);
    auto navigation = std::make_shared<YCNavigationController>(std::make_shared<ViewController>());
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), InterfaceOrientationMaskAll);
}

TEST(YCLoadingViewControllerTest, ShowsItsSpinner)
{
    kinora::testing::UiTestEnvironment env;
    // The storyboard returns a base controller pointer. The cast gives null if the identifier maps
    // to another type, and the assertion catches that.
    auto loading = std::dynamic_pointer_cast<YCLoadingViewController>(KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier("YCLoadingViewController"));
    ASSERT_NE(loading, nullptr);
    env.driver->setRootViewController(loading);
    // Being shown as the root is enough to start the spinner.
    EXPECT_TRUE(loading->spinner()->isAnimating());
    EXPECT_TRUE(env.driver->isOnScreen(loading->spinner()));
}

} // namespace
