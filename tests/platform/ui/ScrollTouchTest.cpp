/*
 * Checks how one touch is shared between a ScrollView and a control in its content. A vertical
 * drag that starts on the control must scroll the list and cancel the control. A tap, or a small
 * wobble, must press the control. A sideways drag on a Slider must move the slider and leave the
 * list still. The parameterised fixture builds each control through the case's factory and records
 * the names of control events in `events`, which the tests compare in order.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Touches shared between a list and the controls inside it: a drag scrolls, a tap presses.
struct SharedCase {
    // The name labels the generated test and is printed for a failing case, so each name must be
    // unique and a valid identifier.
    std::string name;
    // Builds the control inside the list's content and returns it.
    std::function<std::shared_ptr<Control>(View& content)> make;
};

// Printed by name, so a failing case names itself.
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class ScrollTouchTest : public ::testing::TestWithParam<SharedCase> {
protected:
    // The order matters: the driver's window must exist before the list is added to it, and the
    // control is made inside the list before actions are attached. The final settle lays
    // everything out before any touch is sent.
    ScrollTouchTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        driver = std::make_unique<TestDriver>(&env.clock());
        list = std::make_shared<ScrollView>(Rect { 0, 0, 320, 400 });
        list->setContentSize({ 320, 3000 });
        driver->window().addSubview(list);
        control = GetParam().make(*list);
        control->addAction([this](Control&) { events.push_back("up inside"); }, ControlEventTouchUpInside);
        control->addAction([this](Control&) { events.push_back("changed"); }, ControlEventValueChanged);
        control->addAction([this](Control&) { events.push_back("cancel"); }, ControlEventTouchCancel);
        driver->settle();
    }
    // The centre is converted into window coordinates (nullptr target), which is where the driver
    // and sendTouch aim.
    Point center() const { return control->convertPointToView(control->bounds().center(), nullptr); }
    // Returns false for controls that are not a Switch, so the shared assertions hold for buttons
    // too.
    bool isOn() const
    {
        auto toggle = std::dynamic_pointer_cast<Switch>(control);
        return toggle && toggle->isOn();
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<ScrollView> list;
    std::shared_ptr<Control> control;
    std::vector<std::string> events;
};

// The drag moves 150 points up. Requiring an offset above 100 leaves room for the distance the
// list keeps before taking the touch. The event list must hold only "cancel", with no "up inside"
// or "changed".
TEST_P(ScrollTouchTest, ADragThatStartsOnTheControlScrollsTheListAndCancelsTheControl)
{
    const Point start = center();
    driver->drag(start, { start.x, start.y - 150 });
    driver->finishAnimations();
    EXPECT_GT(list->contentOffset().y, 100);
    EXPECT_EQ(events, (std::vector<std::string> { "cancel" }));
    EXPECT_FALSE(isOn());
    EXPECT_FALSE(control->isHighlighted());
}

TEST_P(ScrollTouchTest, ATapPressesTheControl)
{
    EXPECT_TRUE(driver->tap(control));
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_FALSE(events.empty());
    EXPECT_NE(std::find(events.begin(), events.end(), "up inside"), events.end());
    if (std::dynamic_pointer_cast<Switch>(control)) {
        EXPECT_TRUE(isOn());
    }
}

// The wobble moves (3, −4), a distance of 5 points. It must stay under the drag threshold, so the
// list does not scroll and the control still gets "up inside".
TEST_P(ScrollTouchTest, AWobbleWithinTheSlopIsStillATap)
{
    const Point start = center();
    driver->window().sendTouch(Touch::Phase::Began, start);
    driver->window().sendTouch(Touch::Phase::Moved, { start.x + 3, start.y - 4 });
    driver->window().sendTouch(Touch::Phase::Ended, { start.x + 3, start.y - 4 });
    driver->settle();
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_NE(std::find(events.begin(), events.end(), "up inside"), events.end());
}

// There are three placements: a Switch directly in the content, a Button nested in a 44-point
// plain cell at y 88 (so its frame is relative to the cell), and a Button as wide as the list.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollTouchTest,
    ::testing::Values(SharedCase { "Switch",
                          [](View& content) {
                              auto s = std::make_shared<Switch>(Rect { 240, 100, 51, 31 });
                              content.addSubview(s);
                              return std::static_pointer_cast<Control>(s);
                          } },
        SharedCase { "ButtonInACell",
            [](View& content) {
                auto cell = std::make_shared<View>(Rect { 0, 88, 320, 44 });
                content.addSubview(cell);
                auto b = std::make_shared<Button>(Rect { 220, 6, 90, 32 });
                cell->addSubview(b);
                return std::static_pointer_cast<Control>(b);
            } },
        SharedCase { "FullWidthButton",
            [](View& content) {
                auto b = std::make_shared<Button>(Rect { 0, 100, 320, 60 });
                content.addSubview(b);
                return std::static_pointer_cast<Control>(b);
            } }),
    [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

TEST(ScrollTouchAxisTest, ASidewaysDragOnASliderInAListMovesTheSlider)
{
    kinora::testing::AppEnvironment env;
    Screen::configure(UserInterfaceIdiom::Phone);
    TestDriver driver(&env.clock());
    auto list = std::make_shared<ScrollView>(Rect { 0, 0, 320, 400 });
    list->setContentSize({ 320, 3000 });
    driver.window().addSubview(list);
    auto slider = std::make_shared<Slider>(Rect { 20, 100, 280, 30 });
    list->addSubview(slider);
    driver.settle();
    // The slider's starting value is kept, so the test checks that the slider moved rather than
    // checking a particular value.
    const double before = slider->value();
    const Point start = slider->convertPointToView(slider->bounds().center(), nullptr);
    // The drag is 100 points to the right with no vertical movement. The slider must take it, and
    // the list's vertical offset must stay 0.
    driver.drag(start, { start.x + 100, start.y });
    EXPECT_GT(slider->value(), before);
    EXPECT_EQ(list->contentOffset().y, 0);
}

} // namespace

namespace {

// Judging by the assertions, the insets are top 50, left 10, bottom 30, right −25. The 640×4000
// content scrolls on both axes, so both indicators exist. A negative right inset places the
// vertical indicator at x ≥ 320, past the 320-point bounds.
TEST(ScrollIndicatorTest, TheIndicatorsKeepInsideTheirInsets)
{
    kinora::testing::AppEnvironment env;
    platform::ui::Screen::configure(platform::ui::UserInterfaceIdiom::Phone);
    auto scroll = std::make_shared<platform::ui::ScrollView>(platform::ui::Rect { 0, 0, 320, 400 });
    scroll->setContentSize({ 640, 4000 });
    scroll->setScrollIndicatorInsets({ 50, 10, 30, -25 });
    auto top = scroll->verticalScrollIndicatorFrame();
    ASSERT_TRUE(top);
    EXPECT_GE(top->y(), 50) << "below the top inset";
    EXPECT_GE(top->x(), 320) << "a negative right inset puts it outside the bounds";
    scroll->setContentOffset(scroll->maximumContentOffset());
    auto bottom = scroll->verticalScrollIndicatorFrame();
    ASSERT_TRUE(bottom);
    EXPECT_LE(bottom->maxY(), scroll->bounds().maxY() - 30) << "above the bottom inset";
    // After scrolling to the end, the vertical indicator must sit lower than at the top by about
    // the content offset. Frames follow the bounds, so the −1 absorbs rounding.
    EXPECT_GT(bottom->y(), top->y() + scroll->contentOffset().y - 1);
    auto horizontal = scroll->horizontalScrollIndicatorFrame();
    ASSERT_TRUE(horizontal);
    EXPECT_LE(horizontal->maxY(), scroll->bounds().maxY() - 30);
    EXPECT_GE(horizontal->x(), scroll->bounds().x() + 10);

    // A content size of 320×300 fits inside 320×400, so there is nothing to scroll vertically and
    // no vertical indicator frame.
    scroll->setContentSize({ 320, 300 });
    EXPECT_FALSE(scroll->verticalScrollIndicatorFrame()) << "nothing to scroll, no indicator";
}

} // namespace
