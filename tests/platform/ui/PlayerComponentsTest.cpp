/*
 * Tests two player widgets inside a 320 x 480 phone-sized root view: a slider whose scrubbing
 * speed drops as the finger strays vertically from it, and a cover flow that shows items in
 * perspective around a centred one. The fixture builds the window; each test adds its widget to
 * area and drives touches through TestDriver. CoverFlowTest records scroll-end and selection
 * callbacks as strings so their order can be compared.
 */
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/ScrubbingSlider.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class PlayerComponentsTest : public ::testing::Test {
protected:
    PlayerComponentsTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        driver = std::make_unique<TestDriver>(&env.clock());
        area = std::make_shared<View>(Rect { 0, 0, 320, 480 });
        auto root = std::make_shared<ViewController>();
        root->setView(area);
        driver->setRootViewController(root);
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<View> area;
};

struct ScrubCase {
    const char* name;
    double vertical; // how far the finger moves up (negative) or down before moving sideways
    double speed;
};

void PrintTo(const ScrubCase& c, std::ostream* out) { *out << c.name; }

class ScrubbingSpeed : public PlayerComponentsTest, public ::testing::WithParamInterface<ScrubCase> { };

// The track is 223 - 23 = 200 points long: 100 points sideways is half the range at full speed.
TEST_P(ScrubbingSpeed, SidewaysMotionMovesTheValueByTheSpeedOfTheDistance)
{
    const auto& c = GetParam();
    auto slider = std::make_shared<ScrubbingSlider>(Rect { 40, 200, 223, 30 });
    area->addSubview(slider);
    slider->setValue(0.2);
    int changes = 0;
    slider->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);

    ASSERT_TRUE(driver->touchDown(slider));
    EXPECT_DOUBLE_EQ(slider->value(), 0.2) << "touching does not jump the value";
    // The touch starts at the track's middle, x = 40 + 111.5, and at the slider's centre line y =
    // 200 + 30 / 2 = 215, shifted by the row's vertical distance before moving 100 points
    // sideways.
    const Point start { 40 + 111.5, 215 + c.vertical };
    driver->touchMove(start);
    driver->touchMove({ start.x + 100, start.y });
    driver->touchUp({ start.x + 100, start.y });
    EXPECT_DOUBLE_EQ(slider->scrubbingSpeed(), c.speed);
    // For up120 the value goes 0.2 + 0.5 * 0.25 = 0.325; the table gives 20 points speed 1, 50
    // gives 0.5, 120 either way 0.25, and 200 up 0.1.
    EXPECT_NEAR(slider->value(), 0.2 + 0.5 * c.speed, 1e-9);
    EXPECT_GT(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrubbingSpeed,
    ::testing::Values(ScrubCase { "near", 20, 1.0 }, ScrubCase { "from50Down", 50, 0.5 }, ScrubCase { "up120", -120, 0.25 },
        ScrubCase { "down120", 120, 0.25 }, ScrubCase { "up200", -200, 0.1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerComponentsTest, ScrubbingStopsAtTheEndsOfTheRange)
{
    auto slider = std::make_shared<ScrubbingSlider>(Rect { 40, 200, 223, 30 });
    area->addSubview(slider);
    slider->setValue(0.9);
    // A 200-point drag from 0.9 would overshoot, and the value stops at 1.0.
    driver->drag({ 100, 215 }, { 300, 215 });
    EXPECT_DOUBLE_EQ(slider->value(), 1.0);
}

class CoverFlowTest : public PlayerComponentsTest {
protected:
    CoverFlowTest()
    {
        flow = std::make_shared<CoverFlowView>(Rect { 0, 300, 320, 160 });
        flow->setNumberOfItems(5);
        area->addSubview(flow);
        flow->setDidEndScrolling([this](int index) { events.push_back("scrolled " + std::to_string(index)); });
        flow->setDidSelectItem([this](int index) { events.push_back("selected " + std::to_string(index)); });
    }
    Point windowPointOfItem(int index) const
    {
        const auto [left, right] = flow->horizontalExtentOfItem(index);
        // The middle of the part of the item not covered by the items in front of it.
        const double x = index > flow->currentItemIndex() ? right - 4 : index < flow->currentItemIndex() ? left + 4 : (left + right) / 2;
        // 380 is the flow's vertical middle, 300 + 160 / 2.
        return { x, 300 + 80 };
    }

    std::shared_ptr<CoverFlowView> flow;
    std::vector<std::string> events;
};

TEST_F(CoverFlowTest, TappingASideItemOnlyBringsItToTheCentre)
{
    flow->scrollToItemAtIndex(2);
    // The first tap on a side item only scrolls it to the centre; a second tap on the now-centred
    // item selects it.
    driver->tapAt(windowPointOfItem(3));
    EXPECT_EQ(flow->currentItemIndex(), 3);
    EXPECT_EQ(events, (std::vector<std::string> { "scrolled 3" }));
    driver->tapAt(windowPointOfItem(3));
    EXPECT_EQ(events, (std::vector<std::string> { "scrolled 3", "selected 3" }));
}

TEST_F(CoverFlowTest, SideItemsStandInPerspectiveAndStackOutward)
{
    flow->scrollToItemAtIndex(2);
    const auto centre = flow->horizontalExtentOfItem(2);
    const auto right = flow->horizontalExtentOfItem(3);
    const auto farRight = flow->horizontalExtentOfItem(4);
    // The centred item's middle lies at 160, the middle of the 320-point-wide view.
    EXPECT_NEAR((centre.first + centre.second) / 2, 160, 1e-9);
    EXPECT_LT(right.second - right.first, (centre.second - centre.first) / 2) << "turned away, so narrower";
    EXPECT_GT(farRight.second, right.second);
}

TEST_F(CoverFlowTest, DraggingSettlesOnTheNearestItemWithinTheQueue)
{
    flow->scrollToItemAtIndex(0);
    driver->drag({ 250, 380 }, { 150, 380 });
    const int afterOne = flow->currentItemIndex();
    EXPECT_GT(afterOne, 0);
    // scrollOffset counts in items and settles on a whole index.
    EXPECT_DOUBLE_EQ(flow->scrollOffset(), afterOne);
    EXPECT_EQ(events.back(), "scrolled " + std::to_string(afterOne));
    // A long drag right settles on item 0 rather than overshooting, and two long drags left settle
    // on the last of the five items, index 4.
    driver->drag({ 20, 380 }, { 310, 380 });
    EXPECT_EQ(flow->currentItemIndex(), 0);
    driver->drag({ 310, 380 }, { 0, 380 });
    driver->drag({ 310, 380 }, { 0, 380 });
    EXPECT_EQ(flow->currentItemIndex(), 4);
}

} // namespace
