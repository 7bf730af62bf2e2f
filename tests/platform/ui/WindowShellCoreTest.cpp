/*
 * Tests the core of the desktop window shell. It turns ShellEvents (pointer, wheel, keys, resizes,
 * window state changes and text input) into effects on the view tree and the application
 * lifecycle, picks the drawing scale, and decides how long its loop may sleep. The fixture wires a
 * TestDriver's window to a FakeHost and a RecordingLifecycle delegate, which record in order what
 * the shell asks of the desktop window and of the application. send handles an event and then runs
 * pending work, so its effects are in place before assertions. Table-driven cases print by name.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowShellCore.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// Records every size and text-input rect the shell hands the desktop window, in call order.
struct FakeHost : ShellHost {
    std::vector<Size> sizes;
    std::vector<Rect> inputRects;
    void setWindowSize(Size s) override { sizes.push_back(s); }
    void setTextInputRect(Rect r) override { inputRects.push_back(r); }
};

struct RecordingLifecycle : WindowShellDelegate {
    std::vector<std::string> calls;
    // Defaults to closing at once; tests set AskFirst to keep the window open.
    CloseDecision decision { CloseDecision::CloseNow };
    void windowWillResignActive() override { calls.push_back("resign"); }
    void windowDidEnterBackground() override { calls.push_back("background"); }
    void windowWillEnterForeground() override { calls.push_back("foreground"); }
    void windowDidBecomeActive() override { calls.push_back("active"); }
    CloseDecision windowShouldClose() override
    {
        calls.push_back("should close");
        return decision;
    }
};

// The location defaults to the origin for events that have none.
ShellEvent event(ShellEvent::Type type, Point at = {})
{
    ShellEvent e;
    e.type = type;
    e.location = at;
    return e;
}

ShellEvent wheel(Point at, double dx, double dy)
{
    ShellEvent e = event(ShellEvent::Type::Wheel, at);
    e.delta = { dx, dy };
    return e;
}

class WindowShellCoreTest : public ::testing::Test {
protected:
    WindowShellCoreTest()
    {
        // The pad idiom gives a 768 by 1024 point window, which the Ctrl+R test swaps.
        Screen::configure(UserInterfaceIdiom::Pad);
        driver = std::make_unique<TestDriver>(&env.clock());
        core = std::make_unique<WindowShellCore>(driver->windowPointer(), &host);
        delegate = std::make_shared<RecordingLifecycle>();
        core->setDelegate(delegate);
    }
    void send(const ShellEvent& e)
    {
        // Pending work is run straight after, so posted follow-ups such as layout happen before
        // the test checks.
        core->handle(e);
        core->runPendingWork();
    }
    // A vertical list 300 points tall over 3000 points of content, with a horizontal
    // shelf inside it near the top.
    void makeLists()
    {
        // The list can move 3000 - 300 = 2700 points down; the shelf can move 1600 - 400 = 1200
        // points right and not at all vertically.
        list = std::make_shared<ScrollView>(Rect { 0, 0, 400, 300 });
        list->setContentSize({ 400, 3000 });
        driver->window().addSubview(list);
        shelf = std::make_shared<ScrollView>(Rect { 0, 0, 400, 100 });
        shelf->setContentSize({ 1600, 100 });
        list->addSubview(shelf);
        // Settles so frames and hit testing are current before any event arrives.
        driver->settle();
    }

    kinora::testing::AppEnvironment env;
    FakeHost host;
    std::unique_ptr<TestDriver> driver;
    std::unique_ptr<WindowShellCore> core;
    std::shared_ptr<RecordingLifecycle> delegate;
    std::shared_ptr<ScrollView> list;
    std::shared_ptr<ScrollView> shelf;
};

// Wheel -------------------------------------------------------------------------------

struct WheelCase {
    std::string name;
    Point at;
    Point notches; // as the desktop reports: +y away from the user, +x right
    Point startListOffset;
    Point listOffset;
    Point shelfOffset;
};

// Printed by name, so a failing case names itself.
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WheelTest : public WindowShellCoreTest, public ::testing::WithParamInterface<WheelCase> {};

// One notch moves 40 points, and a negative y notch scrolls down. For example, -0.25 gives 10 and
// -500 clamps to 2700.
TEST_P(WheelTest, ScrollsTheInnermostScrollViewThatCanMoveThatWayClampedToItsContent)
{
    const WheelCase& c = GetParam();
    makeLists();
    // Tests start from this offset so a case can show that an ignored wheel leaves a non-zero
    // offset alone.
    list->setContentOffset(c.startListOffset);
    send(wheel(c.at, c.notches.x, c.notches.y));
    EXPECT_EQ(list->contentOffset(), c.listOffset);
    EXPECT_EQ(shelf->contentOffset(), c.shelfOffset);
    EXPECT_FALSE(list->dragging()) << "a wheel is not a drag";
}

// Over the shelf, a vertical wheel passes to the list because the shelf cannot move vertically. A
// horizontal wheel over the list alone does nothing because its content is no wider than its
// frame.
INSTANTIATE_TEST_SUITE_P(Cases, WheelTest,
    ::testing::Values(WheelCase { "NotchTowardsTheUserScrollsDown", { 200, 200 }, { 0, -1 }, {}, { 0, 40 }, {} },
        WheelCase { "NotchAwayAtTheTopStaysClamped", { 200, 200 }, { 0, 1 }, {}, { 0, 0 }, {} },
        WheelCase { "ManyNotchesStopAtTheEnd", { 200, 200 }, { 0, -500 }, {}, { 0, 2700 }, {} },
        WheelCase { "TouchpadFractionsScrollFractions", { 200, 200 }, { 0, -0.25 }, {}, { 0, 10 }, {} },
        WheelCase { "VerticalOverTheShelfGoesToTheList", { 200, 50 }, { 0, -1 }, {}, { 0, 40 }, {} },
        WheelCase { "HorizontalOverTheShelfScrollsTheShelf", { 200, 50 }, { 2, 0 }, {}, { 0, 0 }, { 80, 0 } },
        WheelCase { "HorizontalOverTheListAloneDoesNothing", { 200, 200 }, { 2, 0 }, { 0, 100 }, { 0, 100 }, {} }),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

struct ControlCase {
    std::string name;
    // A factory, so each run makes its own fresh control.
    std::function<std::shared_ptr<Control>()> make;
    Point notches;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class WheelOverControlTest : public WindowShellCoreTest, public ::testing::WithParamInterface<ControlCase> {};

// The wheel point (60, 170) lies inside the control at (20, 150, 120, 40). Whether or not the list
// can move that way, the control sees no touch.
TEST_P(WheelOverControlTest, ScrollsWithoutTouchingTheControl)
{
    makeLists();
    auto control = GetParam().make();
    control->setFrame({ 20, 150, 120, 40 });
    list->addSubview(control);
    int actions = 0;
    // Counts every control event, so any touch reaching it fails the test.
    control->addAction([&](Control&) { ++actions; }, ControlEventAllEvents);
    driver->settle();
    send(wheel({ 60, 170 }, GetParam().notches.x, GetParam().notches.y));
    EXPECT_EQ(actions, 0) << "no touch reached the control";
    if (auto toggle = std::dynamic_pointer_cast<Switch>(control)) {
        EXPECT_FALSE(toggle->isOn());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelOverControlTest,
    ::testing::Values(ControlCase { "NotchOverASwitch", [] { return std::make_shared<Switch>(); }, { 0, -1 } },
        ControlCase { "HorizontalOverAButton", [] { return std::make_shared<Button>(); }, { 1, 0 } },
        ControlCase { "NotchUpOverAButtonAtTheTop", [] { return std::make_shared<Button>(); }, { 0, 1 } }),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST_F(WindowShellCoreTest, PressAndReleaseTapAButton)
{
    auto button = std::make_shared<Button>(Rect { 10, 10, 100, 40 });
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    driver->window().addSubview(button);
    driver->settle();
    // Down and up at the same point inside the button give exactly one TouchUpInside.
    send(event(ShellEvent::Type::PointerDown, { 50, 30 }));
    send(event(ShellEvent::Type::PointerUp, { 50, 30 }));
    EXPECT_EQ(taps, 1);
}

// Size and scale -----------------------------------------------------------------------

TEST_F(WindowShellCoreTest, AResizeRelaysOutTheTreeAtTheNewSizeInPoints)
{
    auto root = std::make_shared<ViewController>();
    driver->setRootViewController(root);
    // Pinned to the bottom of the 1024 point tall pad window (984 + 40).
    auto footer = std::make_shared<View>(Rect { 0, 984, 768, 40 });
    footer->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    root->view()->addSubview(footer);
    driver->settle();

    ShellEvent resize = event(ShellEvent::Type::Resized);
    // Size is in points and scale is pixels per point; the window bounds take the size unchanged.
    resize.size = { 1000, 700 };
    resize.scale = 2;
    send(resize);
    EXPECT_EQ(driver->window().bounds(), (Rect { 0, 0, 1000, 700 }));
    EXPECT_EQ(Screen::mainScreen().bounds(), (Rect { 0, 0, 1000, 700 }));
    EXPECT_EQ(root->view()->frame(), (Rect { 0, 0, 1000, 700 }));
    // With flexible width and top margin, the footer spans the new width and keeps its 40 point
    // height at y 700 - 40 = 660.
    EXPECT_EQ(footer->frame(), (Rect { 0, 660, 1000, 40 })) << "kept at the bottom, full width: no letterbox";
    EXPECT_EQ(core->scale(), 2);
    EXPECT_EQ(Screen::mainScreen().scale(), 2) << "images load at the drawing scale";
}

struct ScaleCase {
    std::string name;
    int pixels;
    int points;
    const char* override;
    double expected;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class DrawingScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The result is pixels / points unless the override parses as a usable number. Empty, non-numeric
// ("2x") and too large ("40") overrides fall back to the ratio, and a 0 by 0 window gives 1
// instead of dividing by zero.
TEST_P(DrawingScaleTest, IsPixelsPerPointOrAUsableOverride)
{
    EXPECT_EQ(WindowShellCore::drawingScale(GetParam().pixels, GetParam().points, GetParam().override), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingScaleTest,
    ::testing::Values(ScaleCase { "LowDensity", 768, 768, nullptr, 1 }, ScaleCase { "WaylandAtTwice", 1536, 768, nullptr, 2 },
        ScaleCase { "Fractional", 1152, 768, nullptr, 1.5 }, ScaleCase { "X11Override", 768, 768, "2", 2 },
        ScaleCase { "EmptyOverrideIgnored", 1536, 768, "", 2 }, ScaleCase { "GarbageOverrideIgnored", 768, 768, "2x", 1 },
        ScaleCase { "AbsurdOverrideIgnored", 768, 768, "40", 1 }, ScaleCase { "NoWindowYet", 0, 0, nullptr, 1 }),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// Ctrl+R swaps width and height, turns the screen's orientation, relays out the root view, and
// asks the host once to resize the desktop window.
TEST_F(WindowShellCoreTest, ControlRSwapsWidthAndHeightAndTurnsTheScreen)
{
    auto root = std::make_shared<ViewController>();
    driver->setRootViewController(root);
    ShellEvent key = event(ShellEvent::Type::KeyDown);
    key.key = Key::R;
    key.modifiers = KeyModifierControl;
    send(key);
    EXPECT_EQ(driver->window().bounds().size, (Size { 1024, 768 }));
    EXPECT_TRUE(isLandscape(Screen::mainScreen().orientation()));
    EXPECT_EQ(Screen::mainScreen().bounds().size, (Size { 1024, 768 }));
    EXPECT_EQ(root->view()->frame().size, (Size { 1024, 768 }));
    ASSERT_EQ(host.sizes.size(), 1u);
    EXPECT_EQ(host.sizes[0], (Size { 1024, 768 })) << "the desktop window follows";
    // A second Ctrl+R swaps back to portrait.
    send(key);
    EXPECT_EQ(driver->window().bounds().size, (Size { 768, 1024 }));
    EXPECT_EQ(Screen::mainScreen().orientation(), InterfaceOrientation::Portrait);
}

// Lifecycle ----------------------------------------------------------------------------

struct LifecycleCase {
    std::string name;
    std::vector<ShellEvent::Type> events;
    std::vector<std::string> calls;
    WindowShellCore::LifecycleState state;
};

// Printed by name, so a failing case names itself.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleTest : public WindowShellCoreTest, public ::testing::WithParamInterface<LifecycleCase> {};

// Each transition reports its calls once, in order. Minimising while active reports resign before
// background, a repeated state reports nothing, and Shown brings both foreground and active while
// Restored brings only foreground.
TEST_P(LifecycleTest, WindowStatesMapToTheApplicationLifecycleOnceEach)
{
    for (auto type : GetParam().events)
        send(event(type));
    EXPECT_EQ(delegate->calls, GetParam().calls);
    EXPECT_EQ(core->lifecycleState(), GetParam().state);
}

using T = ShellEvent::Type;
using S = WindowShellCore::LifecycleState;
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest,
    ::testing::Values(LifecycleCase { "FocusLost", { T::FocusLost }, { "resign" }, S::Inactive },
        LifecycleCase { "FocusBack", { T::FocusLost, T::FocusGained }, { "resign", "active" }, S::Active },
        LifecycleCase { "MinimisedAfterFocusLoss", { T::FocusLost, T::Minimized }, { "resign", "background" }, S::Background },
        LifecycleCase { "MinimisedWhileActive", { T::Minimized }, { "resign", "background" }, S::Background },
        LifecycleCase { "HiddenTwice", { T::Hidden, T::Hidden }, { "resign", "background" }, S::Background },
        LifecycleCase { "Restored", { T::Minimized, T::Restored, T::FocusGained }, { "resign", "background", "foreground", "active" }, S::Active },
        LifecycleCase { "ShownAgain", { T::Hidden, T::Shown }, { "resign", "background", "foreground", "active" }, S::Active },
        LifecycleCase { "FocusGainedWhileActive", { T::FocusGained }, {}, S::Active },
        LifecycleCase { "RestoredWhileActive", { T::Restored }, {}, S::Active }),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

TEST_F(WindowShellCoreTest, ClosingAsksTheApplicationWhichMayKeepTheWindowOpen)
{
    // With AskFirst the window stays open until the application calls close().
    delegate->decision = CloseDecision::AskFirst;
    send(event(ShellEvent::Type::CloseRequested));
    EXPECT_FALSE(core->closed()) << "the application asks first";
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "should close" }));
    core->close();
    EXPECT_TRUE(core->closed()) << "and closes once answered";

    WindowShellCore plain(driver->windowPointer(), &host);
    plain.setDelegate(std::make_shared<RecordingLifecycle>());
    // handle alone, with no pending work run, is enough to close when the delegate answers
    // CloseNow.
    plain.handle(event(ShellEvent::Type::CloseRequested));
    EXPECT_TRUE(plain.closed());
}

TEST_F(WindowShellCoreTest, ControlQAndControlWCloseAsTheCloseButtonDoes)
{
    for (const Key key : { Key::Q, Key::W }) {
        // A fresh shell for each key, since a closed shell stays closed.
        WindowShellCore shell(driver->windowPointer(), &host);
        auto lifecycle = std::make_shared<RecordingLifecycle>();
        shell.setDelegate(lifecycle);
        ShellEvent plainKey = event(ShellEvent::Type::KeyDown);
        plainKey.key = key;
        shell.handle(plainKey);
        EXPECT_FALSE(shell.closed()) << "without Ctrl a letter is text";
        ShellEvent withControl = plainKey;
        withControl.modifiers = KeyModifierControl;
        // Ctrl with Q or W goes through the same delegate question as the close button: exactly
        // one "should close" call.
        shell.handle(withControl);
        EXPECT_TRUE(shell.closed());
        EXPECT_EQ(lifecycle->calls, std::vector<std::string> { "should close" });
    }
}

// Idle ---------------------------------------------------------------------------------

// Runs the shell's loop over a stretch of simulated time the way SdlWindowShell does:
// ask how long to sleep, sleep that long (on the manual clock), run the work. Returns
// how many times the loop woke.
int wakeUpsOver(WindowShellCore& core, platform::ManualClock& clock, platform::Clock::Duration period)
{
    // Each wait is clipped to the time left, so the loop never sleeps past the end of the period.
    int wakeUps = 0;
    const auto end = clock.now() + period;
    while (clock.now() < end) {
        const auto wait = core.timeUntilNextWork();
        if (!wait)
            break; // sleeps until a desktop event: no wake-up at all
        ++wakeUps;
        clock.advance(std::min(*wait, end - clock.now()));
        core.runPendingWork();
        // Taking damage here stands for presenting the frame, so old damage does not keep the loop
        // busy.
        core.window().takeDamage();
    }
    return wakeUps;
}

TEST_F(WindowShellCoreTest, AnIdleWindowNeverWakes)
{
    makeLists();
    auto field = std::make_shared<TextField>(Rect { 10, 400, 200, 30 });
    driver->window().addSubview(field);
    field->becomeFirstResponder();
    send(wheel({ 200, 200 }, 0, -3));
    core->window().takeDamage();
    EXPECT_TRUE(list->scrollIndicatorsVisible());
    // With a focused text field and a scrolled list, the only wake-up in 10 seconds is the one
    // that hides the scroll indicator.
    EXPECT_EQ(wakeUpsOver(*core, env.clock(), 10s), 1) << "once, to hide the scroll indicator";
    EXPECT_FALSE(list->scrollIndicatorsVisible());
    // After that nothing is scheduled, so the loop would sleep until the next desktop event.
    EXPECT_EQ(core->timeUntilNextWork(), std::nullopt);
    EXPECT_EQ(wakeUpsOver(*core, env.clock(), 10s), 0);
}

TEST_F(WindowShellCoreTest, TheLoopWakesForTimersAndAnimationsOnlyWhileTheyRun)
{
    int fired = 0;
    // A one-shot 2 second timer: the loop sleeps exactly 2 seconds, wakes once and fires it.
    platform::Timer timer(platform::RunLoop::main(), 2s, platform::Timer::Repeats::No, [&] { ++fired; });
    EXPECT_EQ(core->timeUntilNextWork(), std::optional<platform::Clock::Duration>(2s));
    EXPECT_EQ(wakeUpsOver(*core, env.clock(), 10s), 1);
    EXPECT_EQ(fired, 1);

    auto box = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    driver->window().addSubview(box);
    View::animateWithDuration(0.3, [&] { box->setFrame({ 100, 0, 10, 10 }); });
    // A 0.3 second animation at about one frame per 16 ms gives roughly 19 wake-ups, within the 10
    // to 30 allowed, and none after it ends.
    const int frames = wakeUpsOver(*core, env.clock(), 10s);
    EXPECT_GE(frames, 10) << "about one frame per 16 ms while it moves";
    EXPECT_LE(frames, 30) << "then none";
    EXPECT_EQ(core->timeUntilNextWork(), std::nullopt);
}

TEST_F(WindowShellCoreTest, APostedTaskMeansNoSleep)
{
    platform::RunLoop::main().post([] {});
    // A posted task makes the wait zero; once it has run, nothing is left and the wait is empty
    // again.
    EXPECT_EQ(core->timeUntilNextWork(), std::optional<platform::Clock::Duration>(platform::Clock::Duration::zero()));
    core->runPendingWork();
    EXPECT_EQ(core->timeUntilNextWork(), std::nullopt);
}

// Input method ---------------------------------------------------------------------------

TEST_F(WindowShellCoreTest, CompositionShowsAtTheCaretUntilCommitted)
{
    auto field = std::make_shared<TextField>(Rect { 100, 200, 300, 30 });
    field->setAutocapitalizationType(TextAutocapitalizationType::None);
    driver->window().addSubview(field);
    field->becomeFirstResponder();
    // WakeUp carries no input; sending it runs pending work, which tells the host where the caret
    // is.
    send(event(ShellEvent::Type::WakeUp));
    ASSERT_FALSE(host.inputRects.empty()) << "the input method is told where the caret is";
    // The reported rect starts within a point of the focused field's frame.
    EXPECT_TRUE(field->frame().insetBy(-1, -1).contains(host.inputRects.back().origin));

    ShellEvent editing = event(ShellEvent::Type::TextEditing);
    editing.text = "にほ";
    // Six bytes, which is the end of the two three-byte UTF-8 characters.
    editing.editingCursor = 6;
    send(editing);
    EXPECT_EQ(field->text(), "") << "preedit text is not text yet";
    EXPECT_EQ(field->markedText(), "にほ");
    const double caretAfterPreedit = host.inputRects.back().x();
    // Preedit text moves the reported caret more than 10 points to the right of the field's left
    // edge.
    EXPECT_GT(caretAfterPreedit, field->frame().x() + 10);

    ShellEvent commit = event(ShellEvent::Type::TextInput);
    commit.text = "日本";
    // Committing replaces the marked text with the final text, and the caret ends after it; the
    // offset counts bytes, matching text().size().
    send(commit);
    EXPECT_EQ(field->text(), "日本");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->caretOffset(), field->text().size());
}

} // namespace
