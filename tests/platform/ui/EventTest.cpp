/*
 * Exercises touch handling through a TestDriver on a 320 by 400 area view: recognizers that wait
 * on each other, swipe directions, cancellation when a view is removed mid-touch, pan translation,
 * and the control events of buttons, segmented controls, switches, sliders and text fields. Each
 * test records what fires as strings in the fixture's events vector and compares the whole
 * sequence, so the order of events is part of every check. Time moves only through
 * driver->advance, on the clock the driver was built with.
 */
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class EventTest : public ::testing::Test {
protected:
    EventTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        driver = std::make_unique<TestDriver>(&env.clock());
        area = std::make_shared<View>(Rect { 0, 0, 320, 400 });
        // Added to the window so that taps at its coordinates land on it; each test attaches its
        // recognizers or subviews to area.
        driver->window().addSubview(area);
    }
    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<View> area;
    std::vector<std::string> events;
};

TEST_F(EventTest, ASingleTapWaitsForTheDoubleTapToFail)
{
    auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { events.push_back("single"); });
    auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { events.push_back("double"); });
    twice->setNumberOfTapsRequired(2);
    // single may end only after twice has failed, and twice fails only when the wait for a second
    // tap runs out.
    single->requireGestureRecognizerToFail(twice);
    area->addGestureRecognizer(single);
    area->addGestureRecognizer(twice);

    driver->tap(area);
    EXPECT_TRUE(events.empty()) << "the single tap waits";
    // With no second tap within 0.4 seconds, the double-tap fails and the single tap fires.
    driver->advance(0.4);
    EXPECT_EQ(events, (std::vector<std::string> { "single" }));

    events.clear();
    driver->tap(area);
    // Two taps 0.1 seconds apart make a double tap, which also fails the single one, so only
    // double is recorded.
    driver->advance(0.1);
    driver->tap(area);
    driver->advance(1);
    EXPECT_EQ(events, (std::vector<std::string> { "double" }));
}

TEST_F(EventTest, SwipesRecognizeTheirDirectionOnly)
{
    auto up = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { events.push_back("up"); });
    up->setDirection(SwipeDirectionUp);
    auto down = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { events.push_back("down"); });
    down->setDirection(SwipeDirectionDown);
    area->addGestureRecognizer(up);
    area->addGestureRecognizer(down);
    driver->swipe(area, SwipeDirection::Down);
    // The left swipe matches neither recognizer and records nothing; each of the other two fires
    // only for its own direction.
    driver->swipe(area, SwipeDirection::Left);
    driver->swipe(area, SwipeDirection::Up);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "up" }));
}

// Records what reaches it of a touch.
class RecordingRecognizer : public GestureRecognizer {
public:
    explicit RecordingRecognizer(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    // The end is recorded without calling the base, while cancelling records first and then
    // forwards to GestureRecognizer::touchCancelled so the base class handles the cancel too.
    void touchEnded(const Touch&) override { m_events.push_back("ended"); }
    void touchCancelled(const Touch& touch) override
    {
        m_events.push_back("cancelled");
        GestureRecognizer::touchCancelled(touch);
    }

private:
    std::vector<std::string>& m_events;
};

TEST_F(EventTest, ARecognizerWhoseActionRemovesTheViewCancelsTheTouchForTheOthers)
{
    auto removing = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) {
        events.push_back("tap");
        area->removeFromSuperview();
    });
    auto watching = std::make_shared<RecordingRecognizer>(events);
    area->addGestureRecognizer(removing);
    area->addGestureRecognizer(watching);
    driver->tap(area);
    driver->advance(1);
    // The watcher gets a cancel instead of an end, because the tap action took its view out of the
    // window while the touch was still being handled.
    EXPECT_EQ(events, (std::vector<std::string> { "tap", "cancelled" }));
}

TEST_F(EventTest, PanReportsTranslationFromBeganToEnded)
{
    std::vector<double> ys;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        // Only the Ended state is recorded, so ys gets one value per finished pan.
        if (p.state() == GestureRecognizer::State::Ended)
            ys.push_back(p.translationInView(nullptr).y);
    });
    area->addGestureRecognizer(pan);
    driver->drag({ 100, 100 }, { 100, 180 });
    // The drag from y 100 to y 180 gives a translation of 80.
    EXPECT_EQ(ys, (std::vector<double> { 80 }));
    // A control inside the view keeps its touches from the pan above it.
    auto button = std::make_shared<Button>(Rect { 10, 10, 100, 40 });
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    area->addSubview(button);
    // The pan stays attached to area, yet the button inside it still gets its tap.
    driver->tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(EventTest, ButtonSendsUpInsideOrUpOutsideByWhereTheFingerLifts)
{
    auto button = std::make_shared<Button>(Rect { 10, 10, 100, 40 });
    button->addAction([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
    button->addAction([&](Control&) { events.push_back("inside"); }, ControlEventTouchUpInside);
    button->addAction([&](Control&) { events.push_back("outside"); }, ControlEventTouchUpOutside);
    area->addSubview(button);
    ASSERT_TRUE(driver->touchDown(button));
    EXPECT_TRUE(button->isHighlighted());
    // (300, 380) lies outside the button's 10 to 110 by 10 to 50 frame, so the highlight goes and
    // lifting there sends up-outside.
    driver->touchMove({ 300, 380 });
    EXPECT_FALSE(button->isHighlighted());
    driver->touchUp();
    driver->tap(button);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "outside", "down", "inside" }));
    // A disabled button sends nothing, so the count stays at four.
    button->setEnabled(false);
    driver->tap(button);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(EventTest, SegmentedControlSendsTouchDownAlsoForTheSelectedSegment)
{
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string> { "Videos", "Channels" });
    segments->setFrame({ 10, 10, 200, 30 });
    segments->setSelectedSegmentIndex(0);
    segments->addAction([&](Control& c) { events.push_back("changed " + std::to_string(static_cast<SegmentedControl&>(c).selectedSegmentIndex())); }, ControlEventValueChanged);
    segments->addAction([&](Control& c) { events.push_back("down " + std::to_string(static_cast<SegmentedControl&>(c).selectedSegmentIndex())); }, ControlEventTouchDown);
    area->addSubview(segments);
    driver->settle();
    // Tapping the segment already selected sends touch down with index 0 but no value change;
    // tapping Channels records changed 1 before down 1, so the index has already moved when the
    // touch-down actions run.
    driver->tapText("Videos");
    driver->tapText("Channels");
    EXPECT_EQ(events, (std::vector<std::string> { "down 0", "changed 1", "down 1" }));
}

TEST_F(EventTest, SwitchAndSliderReportValueChanges)
{
    auto toggle = std::make_shared<Switch>(Rect { 10, 10, 0, 0 });
    toggle->addAction([&](Control& c) { events.push_back(static_cast<Switch&>(c).isOn() ? "on" : "off"); }, ControlEventValueChanged);
    area->addSubview(toggle);
    driver->tap(toggle);
    driver->tap(toggle);
    toggle->setOn(true); // from code: no event
    EXPECT_EQ(events, (std::vector<std::string> { "on", "off" }));

    auto slider = std::make_shared<Slider>(Rect { 10, 100, 223, 30 });
    int changes = 0;
    slider->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    area->addSubview(slider);
    // The drag runs from 11.5 points inside the slider's left edge to 11.5 inside its right edge
    // (x 21.5 to 221.5 of 10 to 233), which must reach the value 1.0 and send more than one value
    // change on the way.
    driver->drag({ 21.5, 115 }, { 10 + 223 - 11.5, 115 });
    EXPECT_DOUBLE_EQ(slider->value(), 1.0);
    EXPECT_GT(changes, 1) << "continuous";
}

TEST_F(EventTest, TextFieldEditingEventsAndDelegateVeto)
{
    struct Delegate : TextFieldDelegate {
        std::vector<std::string>* events;
        // Any replacement text that is exactly "!" is vetoed, so that keystroke changes nothing
        // and sends no event.
        bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string& s) override { return s != "!"; }
        bool textFieldShouldReturn(TextField& f) override
        {
            events->push_back("return");
            // Resigning here ends editing, which records end after return.
            f.resignFirstResponder();
            return false;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    // Points into the fixture's events, which outlive the field during the test.
    delegate->events = &events;
    auto field = std::make_shared<TextField>(Rect { 10, 10, 200, 30 });
    field->setDelegate(delegate);
    field->addAction([&](Control&) { events.push_back("begin"); }, ControlEventEditingDidBegin);
    field->addAction([&](Control& c) { events.push_back("changed " + static_cast<TextField&>(c).text()); }, ControlEventEditingChanged);
    field->addAction([&](Control&) { events.push_back("end"); }, ControlEventEditingDidEnd);
    area->addSubview(field);
    driver->tap(field);
    driver->type("a!");
    driver->deleteBackward();
    driver->pressReturn();
    // The typed a appears as A in the changed event, the vetoed ! sends nothing, and
    // deleteBackward empties the field.
    EXPECT_EQ(events, (std::vector<std::string> { "begin", "changed A", "changed ", "return", "end" }));
}

} // namespace
