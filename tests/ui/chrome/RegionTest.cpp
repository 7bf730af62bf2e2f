/*
 * Tests the region flag button and the region picker it opens. The fixture makes a bare view
 * controller the root, adds a YCRegionButton to it, and counts each region-change notification
 * posted by the shared application. openPicker taps the button and unwraps the single presented
 * navigation controller to reach the picker, and checkedRows collects the index paths of visible
 * cells that carry a checkmark. The tests cover the default region, the tablet sheet, choosing
 * with Done or Cancel, a stored region that matches no key, and posting after the button is gone.
 */
#include "core/YCApplication.h"
#include "core/YCRegionService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YCRegionButton.h"
#include "ui/chrome/YCRegionSelectionViewController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

class RegionTest : public ::testing::Test {
protected:
    RegionTest()
    {
        host = std::make_shared<ViewController>();
        env.driver->setRootViewController(host);
        button = YCRegionButton::create({ 10, 10, 40, 30 }, host);
        host->view()->addSubview(button);
        // Only notifications whose sender is YCApplication::shared() reach this block, so posts
        // counts region changes the app announces and nothing else; the token is kept for the
        // fixture's lifetime.
        token = platform::NotificationCenter::defaultCenter().addObserver(KNRegionServiceRegionDidChangeNofitiation,
            [this](const platform::Notification&) { ++posts; }, &YCApplication::shared());
        // Settling first lets every test start from a laid-out screen with the button already in
        // place.
        env.driver->settle();
    }

    // Opens the picker through the flag button.
    std::shared_ptr<YCRegionSelectionViewController> openPicker()
    {
        EXPECT_TRUE(env.driver->tap(button));
        env.driver->finishAnimations();
        auto presented = env.driver->presentedViewControllers();
        // Zero or several presented screens give nullptr, which the callers' ASSERT_NE turns into
        // a failure rather than a crash.
        if (presented.size() != 1)
            return nullptr;
        auto navigation = std::dynamic_pointer_cast<NavigationController>(presented[0]);
        return navigation ? std::dynamic_pointer_cast<YCRegionSelectionViewController>(navigation->topViewController()) : nullptr;
    }
    std::vector<IndexPath> checkedRows(const std::shared_ptr<YCRegionSelectionViewController>& picker) const
    {
        std::vector<IndexPath> rows;
        // Only visible cells are looked at, so a checkmark on a row scrolled off screen would not
        // be counted.
        for (const auto& cell : picker->tableView()->visibleCells())
            if (cell->accessoryType() == TableViewCellAccessoryType::Checkmark)
                rows.push_back(*picker->tableView()->indexPathForCell(*cell));
        return rows;
    }

    kinora::testing::UiTestEnvironment env;
    std::shared_ptr<ViewController> host;
    std::shared_ptr<YCRegionButton> button;
    platform::ObserverToken token;
    int posts = 0;
};

TEST_F(RegionTest, AFreshInstallationShowsTheUSFlagAndChecksAll)
{
    EXPECT_EQ(button->flagName(), "US");
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Region");
    // Row 0 of section 0 is the "All" row; section 1 holds one row per key of the region service,
    // as the next line checks.
    EXPECT_EQ(checkedRows(picker), (std::vector<IndexPath> { { 0, 0 } }));
    EXPECT_NE(env.driver->findByText("All"), nullptr);
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(1), static_cast<int>(YCRegionService::sharedInstance().keys().size()));
}

TEST_F(RegionTest, OnTabletsThePickerIsAFormSheetOverTheHost)
{
    // Built again on a tablet.
    env.driver.reset();
    Screen::configure(UserInterfaceIdiom::Pad);
    env.driver = std::make_unique<TestDriver>(&env.app.clock());
    host = std::make_shared<ViewController>();
    env.driver->setRootViewController(host);
    button = YCRegionButton::create({ 10, 10, 40, 30 }, host);
    host->view()->addSubview(button);
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The 540 by 620 frame shows a form sheet, and the host still being visible shows it did not
    // go full screen.
    EXPECT_EQ(picker->navigationController()->view()->frame().size, (Size { 540, 620 }));
    EXPECT_TRUE(host->isVisible());
}

TEST_F(RegionTest, ChoosingARegionMovesTheOneCheckMarkAndDoneStoresItAndUpdatesTheFlag)
{
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Algeria is the first region row, so the single checkmark moves from {0, 0} to {1, 0}.
    ASSERT_TRUE(env.driver->tapText("Algeria"));
    EXPECT_EQ(checkedRows(picker), (std::vector<IndexPath> { { 1, 0 } }));
    EXPECT_FALSE(picker->tableView()->indexPathForSelectedRow()) << "the highlight goes at once";
    EXPECT_EQ(posts, 0) << "nothing is stored before Done";
    ASSERT_TRUE(env.driver->tapText("Done"));
    env.driver->finishAnimations();
    EXPECT_TRUE(env.driver->presentedViewControllers().empty());
    EXPECT_EQ(YCRegionService::sharedInstance().region(), "Algeria");
    EXPECT_EQ(posts, 1);
    // The flag is named by the region's code, here "DZ" for Algeria.
    EXPECT_EQ(button->flagName(), "DZ");
    EXPECT_EQ(button->currentImage(), Image::imageNamed("DZ")) << "the region's flag";
    EXPECT_EQ(button->currentTitle(), "") << "the flag stands in for the code";

    // The same region again posts nothing; the picker opens on it.
    picker = openPicker();
    // Reopening starts from the stored region, and Done on an unchanged region leaves posts at 1.
    EXPECT_EQ(checkedRows(picker), (std::vector<IndexPath> { { 1, 0 } }));
    env.driver->tapText("Done");
    env.driver->finishAnimations();
    EXPECT_EQ(posts, 1);
}

TEST_F(RegionTest, AllAgainStillAnnouncesAndCancelChangesNothing)
{
    auto picker = openPicker();
    env.driver->tapText("Done");
    env.driver->finishAnimations();
    // Done on "All" posts even though the region stays unset.
    EXPECT_EQ(posts, 1) << "choosing no region always announces";
    EXPECT_EQ(YCRegionService::sharedInstance().region(), std::nullopt);

    picker = openPicker();
    env.driver->tapText("Algeria");
    env.driver->tapText("Cancel");
    env.driver->finishAnimations();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(YCRegionService::sharedInstance().region(), std::nullopt);
    EXPECT_TRUE(env.driver->presentedViewControllers().empty());
}

TEST_F(RegionTest, AStaleStoredRegionChecksNothingAndDoneKeepsIt)
{
    // Writing the defaults key directly stores a region the service has no key for.
    env.app.defaults().setObject("Atlantis", "KN_KEY_REGION");
    auto picker = openPicker();
    // No row matches "Atlantis", so no checkmark is shown, not even on "All", and Done leaves the
    // stored value and posts nothing.
    EXPECT_TRUE(checkedRows(picker).empty());
    env.driver->tapText("Done");
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(YCRegionService::sharedInstance().region(), "Atlantis");
}

TEST_F(RegionTest, TheButtonStopsObservingWhenItGoesAway)
{
    std::weak_ptr<YCRegionButton> weak = button;
    button->removeFromSuperview();
    button.reset();
    // An expired weak pointer shows nothing else still holds the button, so the post below reaches
    // only the fixture's observer.
    EXPECT_TRUE(weak.expired());
    YCRegionService::sharedInstance().setRegion(std::string("Brazil"));
    EXPECT_EQ(posts, 1);
}

} // namespace
