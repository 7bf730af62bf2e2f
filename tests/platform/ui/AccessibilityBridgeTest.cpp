/*
 * Builds windows of views through a TestDriver and inspects what AccessibilityBridge exposes
 * through ATK. This covers the application root with the window's frame as its child, one
 * accessible per shown view, roles, states, extents, the text, value and action interfaces, and
 * the signals sent when views change. The fixture configures a Pad screen, labels the window
 * "Kinora" and creates a detached bridge named "kinora". Tests call driver->settle() after
 * changing views and before each check. SignalLog connects handlers to chosen objects; emission
 * hooks catch signals from objects that do not exist yet. Two further tests cover turning the
 * bridge off through the environment and the GLib context pump.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityBridge.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GLibContextPump.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AppEnvironment.h"

#include <atk/atk.h>
#include <glib-unix.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace platform::ui;

namespace {

// The ATK signals objects sent, as "object-name signal detail".
struct SignalLog {
    // One entry per signal received, formatted as "name kind detail".
    std::vector<std::string> lines;
    std::vector<gulong> handlers;
    // Watched objects, each holding a reference taken in watch and released in the destructor.
    std::vector<AtkObject*> objects;

    // An unnamed object reads as an empty string. A removed child therefore shows up as "Kinora
    // children 1 " with a trailing space.
    static std::string nameOf(AtkObject* object)
    {
        const char* name = atk_object_get_name(object);
        return name ? name : "";
    }
    static void childrenChanged(AtkObject* object, guint index, gpointer child, gpointer data)
    {
        auto* log = static_cast<SignalLog*>(data);
        // The detail is in the invocation hint; the index and child say enough here.
        log->lines.push_back(nameOf(object) + " children " + std::to_string(index) + " " + (child ? nameOf(ATK_OBJECT(child)) : "?"));
    }
    // Only the property name is kept, for example "accessible-name" or "accessible-value".
    static void propertyChanged(AtkObject* object, AtkPropertyValues* values, gpointer data)
    {
        static_cast<SignalLog*>(data)->lines.push_back(nameOf(object) + " property " + values->property_name);
    }
    // For example "Wi-Fi only state checked on".
    static void stateChanged(AtkObject* object, gchar* state, gboolean on, gpointer data)
    {
        static_cast<SignalLog*>(data)->lines.push_back(nameOf(object) + " state " + state + (on ? " on" : " off"));
    }
    void watch(AtkObject* object)
    {
        // The reference keeps the object alive while handlers still point at this log.
        objects.push_back(ATK_OBJECT(g_object_ref(object)));
        handlers.push_back(g_signal_connect(object, "children-changed", G_CALLBACK(childrenChanged), this));
        handlers.push_back(g_signal_connect(object, "property-change", G_CALLBACK(propertyChanged), this));
        handlers.push_back(g_signal_connect(object, "state-change", G_CALLBACK(stateChanged), this));
    }
    // Matches a whole entry exactly, anywhere in the log.
    bool contains(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    ~SignalLog()
    {
        for (AtkObject* object : objects)
            g_object_unref(object);
    }
};

// Joins the log for failure messages.
std::string print(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

class AccessibilityBridgeTest : public ::testing::Test {
protected:
    AccessibilityBridgeTest()
    {
        // The screen idiom is set before the driver builds its window. The window's label is set
        // before the bridge is created, so the frame is named "Kinora" from the start.
        Screen::configure(UserInterfaceIdiom::Pad);
        driver = std::make_unique<TestDriver>(&env.clock());
        driver->window().setAccessibilityLabel("Kinora");
        bridge = AccessibilityBridge::createDetached(driver->windowPointer(), "kinora");
    }
    ~AccessibilityBridgeTest() override
    {
        // The bridge is released before the shared alert presenter is reset, so no alert from this
        // test remains for the next one.
        bridge.reset();
        AlertPresenter::shared().resetForTesting();
    }
    AtkObject* frame() { return bridge->accessibleFor(driver->windowPointer()); }
    std::vector<std::string> childNames(AtkObject* object)
    {
        std::vector<std::string> names;
        // atk_object_ref_accessible_child returns a new reference, which is released once the name
        // has been read.
        for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
            AtkObject* child = atk_object_ref_accessible_child(object, i);
            names.push_back(SignalLog::nameOf(child));
            g_object_unref(child);
        }
        return names;
    }
    // Adds a view with the given accessibility label to the window; callers settle before looking
    // at the tree.
    template<typename V>
    std::shared_ptr<V> add(Rect frame, const std::string& text)
    {
        auto view = std::make_shared<V>(frame);
        view->setAccessibilityLabel(text);
        driver->window().addSubview(view);
        return view;
    }
    bool hasState(AtkObject* object, AtkStateType state)
    {
        // The state set is a new reference and is released after the check.
        AtkStateSet* set = atk_object_ref_state_set(object);
        const bool has = atk_state_set_contains_state(set, state);
        g_object_unref(set);
        return has;
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::unique_ptr<AccessibilityBridge> bridge;
};

TEST_F(AccessibilityBridgeTest, TheApplicationHoldsTheWindowsFrame)
{
    AtkObject* root = atk_get_root();
    // The bridge has made itself ATK's root. The root's name comes from the createDetached
    // argument, and the frame's name from the window label.
    ASSERT_EQ(root, bridge->root());
    EXPECT_STREQ(atk_object_get_name(root), "kinora");
    EXPECT_EQ(atk_object_get_role(root), ATK_ROLE_APPLICATION);
    ASSERT_EQ(atk_object_get_n_accessible_children(root), 1);
    AtkObject* window = atk_object_ref_accessible_child(root, 0);
    EXPECT_EQ(window, frame());
    EXPECT_EQ(atk_object_get_role(window), ATK_ROLE_FRAME);
    EXPECT_STREQ(atk_object_get_name(window), "Kinora");
    EXPECT_EQ(atk_object_get_parent(window), root);
    EXPECT_STREQ(atk_get_toolkit_name(), "kinora");
    g_object_unref(window);
}

TEST_F(AccessibilityBridgeTest, ShownViewsAreChildrenAndAButtonsTitleIsPartOfIt)
{
    auto button = std::make_shared<Button>(Rect { 10, 10, 100, 40 });
    button->setTitle("Play", ControlStateNormal);
    driver->window().addSubview(button);
    auto hidden = add<Label>({ 10, 60, 100, 20 }, "Hidden");
    hidden->setHidden(true);
    add<Label>({ 10, 90, 100, 20 }, "Shown");
    driver->settle();
    // The button has no accessibility label, so its title "Play" is its name. The hidden label is
    // left out, so "Shown" is the second child.
    EXPECT_EQ(childNames(frame()), (std::vector<std::string> { "Play", "Shown" }));
    AtkObject* play = bridge->accessibleFor(button);
    EXPECT_EQ(atk_object_get_n_accessible_children(play), 0) << "its title label and image are the button";
    EXPECT_EQ(atk_object_get_index_in_parent(play), 0);
    EXPECT_EQ(atk_object_get_parent(play), frame());
    EXPECT_EQ(atk_object_get_role(play), ATK_ROLE_PUSH_BUTTON);
    EXPECT_TRUE(hasState(play, ATK_STATE_FOCUSABLE));
    EXPECT_TRUE(hasState(play, ATK_STATE_SHOWING));

    gint x, y, w, h;
    driver->window().setScreenOrigin({ 100, 50 });
    // The origin is set after the last settle, so the extents follow the window when they are
    // asked for. On screen: (100, 50) + (10, 10) = (110, 60), size 100 x 40. In window coordinates
    // the frame's own (10, 10) is used.
    atk_component_get_extents(ATK_COMPONENT(play), &x, &y, &w, &h, ATK_XY_SCREEN);
    EXPECT_EQ(std::vector<gint>({ x, y, w, h }), std::vector<gint>({ 110, 60, 100, 40 }));
    atk_component_get_extents(ATK_COMPONENT(play), &x, &y, &w, &h, ATK_XY_WINDOW);
    EXPECT_EQ(std::vector<gint>({ x, y }), std::vector<gint>({ 10, 10 }));
}

TEST_F(AccessibilityBridgeTest, AddingRemovingAndRetextingViewsIsAnnounced)
{
    // The accessibility label is empty, so the label's text is its name.
    auto first = add<Label>({ 10, 10, 100, 20 }, "");
    first->setText("First");
    driver->settle();
    ASSERT_EQ(childNames(frame()), (std::vector<std::string> { "First" }));
    AtkObject* firstObject = bridge->accessibleFor(first);
    SignalLog log;
    log.watch(frame());
    log.watch(firstObject);

    auto second = add<Label>({ 10, 40, 100, 20 }, "");
    second->setText("Second");
    driver->settle();
    // The new label is appended, so the frame reports a child at index 1.
    EXPECT_TRUE(log.contains("Kinora children 1 Second")) << print(log.lines);

    log.lines.clear();
    first->setText("Renamed");
    driver->settle();
    EXPECT_TRUE(log.contains("Renamed property accessible-name")) << print(log.lines);
    EXPECT_EQ(childNames(frame()), (std::vector<std::string> { "Renamed", "Second" }));

    log.lines.clear();
    second->removeFromSuperview();
    second.reset(); // destroyed: its object answers as defunct until the window lets it go
    driver->settle();
    EXPECT_TRUE(log.contains("Kinora children 1 ")) << print(log.lines);
    EXPECT_EQ(childNames(frame()), (std::vector<std::string> { "Renamed" }));

    log.lines.clear();
    first->setHidden(true);
    driver->settle();
    // Hiding the remaining label removes it at index 0, leaving the frame with no children.
    EXPECT_TRUE(log.contains("Kinora children 0 Renamed")) << "a hidden view leaves the tree\n" << print(log.lines);
    EXPECT_TRUE(childNames(frame()).empty());
}

TEST_F(AccessibilityBridgeTest, StatesFocusAndValuesAreAnnounced)
{
    auto toggle = add<Switch>({ 10, 10, 60, 30 }, "Wi-Fi only");
    auto slider = add<Slider>({ 10, 60, 200, 30 }, "Volume");
    driver->settle();
    SignalLog log;
    log.watch(bridge->accessibleFor(toggle));
    log.watch(bridge->accessibleFor(slider));
    driver->settle();

    // Turning the switch on is reported as the checked state.
    toggle->setOn(true);
    driver->settle();
    EXPECT_TRUE(log.contains("Wi-Fi only state checked on")) << print(log.lines);

    // The first Tab focuses the switch. The second moves focus to the slider, so the switch loses
    // focused and the slider gains it.
    driver->window().keyDown(Key::Tab, KeyModifierNone);
    driver->settle();
    EXPECT_TRUE(log.contains("Wi-Fi only state focused on")) << print(log.lines);
    driver->window().keyDown(Key::Tab, KeyModifierNone);
    driver->settle();
    EXPECT_TRUE(log.contains("Wi-Fi only state focused off")) << print(log.lines);
    EXPECT_TRUE(log.contains("Volume state focused on")) << print(log.lines);

    // A new value is reported as a change of accessible-value, not of name.
    slider->setValue(0.5);
    driver->settle();
    EXPECT_TRUE(log.contains("Volume property accessible-value")) << print(log.lines);
}

TEST_F(AccessibilityBridgeTest, AFocusedViewNeverSeenBeforeIsAnnouncedFocused)
{
    auto button = add<Button>({ 10, 10, 100, 40 }, "Sign in");
    driver->settle();
    std::vector<std::string> focused;
    // No accessible exists for the button yet, so no handler can be connected. The hook sees
    // state-change from every ATK object: values[0] is the object, values[1] the state name,
    // values[2] whether it is on. Returning TRUE keeps the hook installed.
    const gulong hook = g_signal_add_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
            if (std::string(g_value_get_string(&values[1])) == "focused" && g_value_get_boolean(&values[2]))
                static_cast<std::vector<std::string>*>(data)->push_back(SignalLog::nameOf(ATK_OBJECT(g_value_get_object(&values[0]))));
            return TRUE;
        },
        &focused, nullptr);
    // Confirms that the focus change meets a view the bridge has never made an accessible for.
    ASSERT_EQ(bridge->existingAccessible(button.get()), nullptr);
    driver->window().keyDown(Key::Tab, KeyModifierNone);
    driver->settle();
    g_signal_remove_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT), hook);
    EXPECT_EQ(focused, (std::vector<std::string> { "Sign in" }));
}

TEST_F(AccessibilityBridgeTest, ActionsAndValuesReachTheViewsOnTheNextTurn)
{
    auto button = add<Button>({ 10, 10, 100, 40 }, "Play");
    auto toggle = add<Switch>({ 10, 60, 60, 30 }, "Repeat");
    auto slider = add<Slider>({ 10, 100, 200, 30 }, "Volume");
    int pressed = 0;
    button->addAction([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    driver->settle();

    AtkAction* play = ATK_ACTION(bridge->accessibleFor(button));
    ASSERT_EQ(atk_action_get_n_actions(play), 1);
    EXPECT_STREQ(atk_action_get_name(play, 0), "click");
    // The action is accepted at once, but the press is deferred until the next settle.
    EXPECT_TRUE(atk_action_do_action(play, 0));
    EXPECT_EQ(pressed, 0) << "not inside the bus's call";
    driver->settle();
    EXPECT_EQ(pressed, 1);

    AtkAction* repeat = ATK_ACTION(bridge->accessibleFor(toggle));
    EXPECT_STREQ(atk_action_get_name(repeat, 0), "toggle");
    atk_action_do_action(repeat, 0);
    driver->settle();
    EXPECT_TRUE(toggle->isOn());

    // A slider offers a value interface with a range up to 1.0 and has no text and no actions. A
    // value set through ATK reaches the slider on the next settle.
    AtkObject* volume = bridge->accessibleFor(slider);
    ASSERT_TRUE(ATK_IS_VALUE(volume));
    EXPECT_FALSE(ATK_IS_TEXT(volume));
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(volume)), 0);
    atk_value_set_value(ATK_VALUE(volume), 0.75);
    driver->settle();
    EXPECT_DOUBLE_EQ(slider->value(), 0.75);
    AtkRange* range = atk_value_get_range(ATK_VALUE(volume));
    EXPECT_EQ(atk_range_get_upper_limit(range), 1.0);
    atk_range_free(range);
}

TEST_F(AccessibilityBridgeTest, LabelsReadAsTextInCharacters)
{
    auto label = add<Label>({ 10, 10, 200, 20 }, "");
    label->setText("Café au lait");
    driver->settle();
    AtkObject* object = bridge->accessibleFor(label);
    ASSERT_TRUE(ATK_IS_TEXT(object));
    AtkText* text = ATK_TEXT(object);
    // Offsets and counts are in characters, not UTF-8 bytes. "Café au lait" has 12 characters.
    // Offsets 3 to 7 cover "é", " ", "a" and "u".
    EXPECT_EQ(atk_text_get_character_count(text), 12);
    gchar* part = atk_text_get_text(text, 3, 7);
    EXPECT_STREQ(part, "é au");
    g_free(part);
    gint start = 0, end = 0;
    // Offset 6 is the "u" of "au". The word runs from 5 and includes the space after it.
    gchar* word = atk_text_get_string_at_offset(text, 6, ATK_TEXT_GRANULARITY_WORD, &start, &end);
    EXPECT_STREQ(word, "au ");
    EXPECT_EQ(start, 5);
    g_free(word);
}

TEST_F(AccessibilityBridgeTest, AnAlertThatAppearsIsAnnouncedWithItsText)
{
    driver->setRootViewController(std::make_shared<ViewController>());
    driver->settle();
    // The children are read once so that the frame's tree exists before the alert arrives.
    childNames(frame()); // seen by the assistive technology
    SignalLog log;
    log.watch(frame());
    std::vector<std::string> shown;
    // Records each alert-role object that turns showing, as its name and description. The alert's
    // title becomes the name and its message the description.
    const gulong hook = g_signal_add_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT), 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
            AtkObject* object = ATK_OBJECT(g_value_get_object(&values[0]));
            if (std::string(g_value_get_string(&values[1])) == "showing" && atk_object_get_role(object) == ATK_ROLE_ALERT)
                static_cast<std::vector<std::string>*>(data)->push_back(SignalLog::nameOf(object) + ": " + atk_object_get_description(object));
            return TRUE;
        },
        &shown, nullptr);
    auto alert = std::make_shared<AlertView>("Download failed", "No network", std::weak_ptr<AlertViewDelegate>(), "OK", std::vector<std::string> {});
    alert->show();
    // Running the show animation to its end is what makes the alert showing.
    driver->finishAnimations();
    g_signal_remove_emission_hook(g_signal_lookup("state-change", ATK_TYPE_OBJECT), hook);
    EXPECT_EQ(shown, (std::vector<std::string> { "Download failed: No network" }));
}

TEST(AccessibilityBridgeOff, NothingIsMadeWithoutAnAssistiveTechnology)
{
    kinora::testing::AppEnvironment env;
    Screen::configure(UserInterfaceIdiom::Pad);
    TestDriver driver(&env.clock());
    // Set with overwrite and removed right after the call, so no other test sees the variable.
    setenv("KINORA_ACCESSIBILITY", "0", 1);
    auto bridge = AccessibilityBridge::startIfWanted(driver.windowPointer(), "kinora");
    unsetenv("KINORA_ACCESSIBILITY");
    EXPECT_EQ(bridge, nullptr);
    // No observer is installed, so views only test a null pointer.
    EXPECT_EQ(AccessibilityObserver::installed(), nullptr) << "views pay one null check";
}

TEST(GLibContextPumpTest, SourcesOfTheDefaultContextRunOnTheMainLoopWhenTheirFileIsReady)
{
    kinora::testing::AppEnvironment env;
    GLibContextPump pump;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int dispatched = 0;
    // The callback reads the byte so the pipe stops being readable; otherwise the source would
    // fire again and the exact counts below would not hold. G_SOURCE_CONTINUE keeps the source
    // attached for the second write.
    const guint source = g_unix_fd_add(fds[0], G_IO_IN,
        [](gint fd, GIOCondition, gpointer data) -> gboolean {
            char byte;
            [[maybe_unused]] auto n = read(fd, &byte, 1);
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &dispatched);
    // Attached from the main thread outside a turn: the pump is told.
    pump.requestTurn();
    // Lets the pump take up the newly attached source before anything is written.
    platform::RunLoop::main().runUntilIdle();
    std::thread writer([fd = fds[1]] { [[maybe_unused]] auto n = write(fd, "x", 1); });
    writer.join();
    // Up to 5 seconds for the main run loop to dispatch the source after another thread made the
    // pipe readable.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return dispatched == 1; }, std::chrono::seconds(5)));
    std::thread again([fd = fds[1]] { [[maybe_unused]] auto n = write(fd, "y", 1); });
    again.join();
    // A second byte shows that the source keeps dispatching after its first turn.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return dispatched == 2; }, std::chrono::seconds(5)));
    g_source_remove(source);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
