/*
 * Tests keyboard navigation on a tablet-idiom window through a TestDriver: Tab and Shift-Tab focus
 * order, the focus ring, Return, Space, Escape, Alt-Left, scroll keys, arrows in tab bars,
 * segmented controls and tables, and focus kept inside an alert. press sends a key to the window,
 * settles the driver and returns whether the window used the key, so many tests assert that a key
 * was or was not consumed. add builds a view from a frame, names it by accessibility identifier
 * and puts it in the window, and focused reads that identifier back from the keyboard focus, or
 * "none". The destructor resets the shared AlertPresenter, so no alert state carries into the next
 * test.
 */
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest()
    {
        Screen::configure(UserInterfaceIdiom::Pad);
        driver = std::make_unique<TestDriver>(&env.clock());
    }
    ~KeyboardTest() override { AlertPresenter::shared().resetForTesting(); }
    bool press(Key key, unsigned modifiers = KeyModifierNone)
    {
        const bool used = driver->window().keyDown(key, modifiers);
        // Settling after every key lets focus moves, scrolling and control actions finish before
        // the test looks at the result.
        driver->settle();
        return used;
    }
    template<typename V>
    std::shared_ptr<V> add(Rect frame, const std::string& label)
    {
        auto view = std::make_shared<V>(frame);
        view->setAccessibilityIdentifier(label);
        driver->window().addSubview(view);
        return view;
    }
    std::string focused() const
    {
        auto focus = driver->window().keyboardFocus();
        return focus ? focus->accessibilityIdentifier() : "none";
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
};

TEST_F(KeyboardTest, TabAndShiftTabVisitFocusableViewsInReadingOrder)
{
    // Added out of order: reading order is by place, not by tree.
    add<Button>({ 400, 100, 100, 40 }, "right");
    add<TextField>({ 10, 10, 300, 30 }, "name");
    add<Switch>({ 10, 100, 60, 30 }, "left");
    auto hidden = add<Button>({ 10, 300, 100, 40 }, "hidden");
    // The hidden and disabled buttons and the plain View are not stops, so only three views take
    // part in the cycle.
    hidden->setHidden(true);
    auto disabled = add<Button>({ 10, 400, 100, 40 }, "disabled");
    disabled->setEnabled(false);
    add<View>({ 10, 500, 100, 40 }, "plain");
    driver->settle();

    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        press(Key::Tab);
        order.push_back(focused());
    }
    // Reading order puts name at y 10 first, then, at y 100, left at x 10 before right at x 400;
    // the fourth Tab wraps round.
    EXPECT_EQ(order, (std::vector<std::string> { "name", "left", "right", "name" })) << "and round again";
    EXPECT_TRUE(driver->window().firstResponder() && driver->window().firstResponder()->accessibilityIdentifier() == "name")
        << "a text field takes the keyboard when focused";
    // Shift-Tab from the first stop wraps backward to the last one, right.
    press(Key::Tab, KeyModifierShift);
    EXPECT_EQ(focused(), "right");
    EXPECT_EQ(driver->window().firstResponder(), nullptr) << "leaving the field ends its editing";
}

TEST_F(KeyboardTest, TheFocusRingIsDrawnAroundTheFocusedView)
{
    auto button = add<Button>({ 100, 100, 100, 40 }, "button");
    driver->settle();
    Renderer renderer(1);
    renderer.renderFull(driver->window());
    // Reads one 32-bit pixel from the cairo image surface: flushing first makes pending drawing
    // reach the data, then the pixel is found by row stride plus 4 bytes per column.
    auto pixelAt = [&](int x, int y) {
        auto* s = renderer.surface();
        cairo_surface_flush(s);
        return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4);
    };
    // Taken before any focus, at y 97, three points above the button's top edge at 100.
    const std::uint32_t before = pixelAt(150, 97);
    press(Key::Tab);
    // The ring is the button frame grown by 3 on every side: 100 − 3 = 97, 100 + 6 = 106, 40 + 6 =
    // 46.
    ASSERT_EQ(driver->window().focusRingRect(), (Rect { 97, 97, 106, 46 }));
    // Only the damaged area is redrawn here, so the pixel read below comes from this partial
    // render.
    const auto damage = renderer.renderDamage(driver->window());
    EXPECT_FALSE(damage.empty()) << "the ring's area is redrawn";
    EXPECT_NE(pixelAt(150, 97), before) << "a ring just outside the button";
}

TEST_F(KeyboardTest, ReturnActivatesTheFocusedControl)
{
    auto toggle = add<Switch>({ 10, 10, 60, 30 }, "switch");
    auto button = add<Button>({ 10, 100, 100, 40 }, "button");
    int pressed = 0;
    button->addAction([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    driver->settle();
    // With nothing focused, Return is not consumed.
    EXPECT_FALSE(press(Key::Return)) << "nothing focused yet";
    // The switch at y 10 is the first stop and the button at y 100 the second.
    press(Key::Tab);
    press(Key::Return);
    EXPECT_TRUE(toggle->isOn());
    press(Key::Tab);
    press(Key::Return);
    EXPECT_EQ(pressed, 1);
}

TEST_F(KeyboardTest, ReturnInATextFieldEndsEditingAsBefore)
{
    auto field = add<TextField>({ 10, 10, 300, 30 }, "field");
    int ended = 0;
    // Tab focuses the field and Return ends its editing with one EditingDidEndOnExit.
    field->addAction([&](Control&) { ++ended; }, ControlEventEditingDidEndOnExit);
    driver->settle();
    press(Key::Tab);
    press(Key::Return);
    EXPECT_EQ(ended, 1);
}

struct RecordingAlert : AlertViewDelegate {
    std::vector<int> clicked;
    // Keeps every button index the alert reports, in order.
    void clickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
};

TEST_F(KeyboardTest, EscapeChoosesTheAlertsCancelButton)
{
    driver->setRootViewController(std::make_shared<ViewController>());
    auto delegate = std::make_shared<RecordingAlert>();
    auto alert = std::make_shared<AlertView>("Quit?", "", delegate, "Cancel", std::vector<std::string> { "Quit" });
    alert->show();
    driver->settle();
    // Escape is consumed and chooses the cancel button, index 0 for the delegate; the alert is
    // gone once its dismissal animation finishes.
    EXPECT_TRUE(press(Key::Escape));
    driver->finishAnimations();
    EXPECT_EQ(delegate->clicked, (std::vector<int> { 0 }));
    EXPECT_TRUE(driver->alerts().empty());
}

TEST_F(KeyboardTest, EscapeDismissesThePresentedScreen)
{
    auto root = std::make_shared<ViewController>();
    driver->setRootViewController(root);
    root->presentViewController(std::make_shared<ViewController>(), false);
    driver->finishAnimations();
    ASSERT_EQ(driver->presentedViewControllers().size(), 1u);
    // Escape dismisses the presented screen; with nothing left presented, the second Escape is not
    // consumed.
    EXPECT_TRUE(press(Key::Escape));
    driver->finishAnimations();
    EXPECT_TRUE(driver->presentedViewControllers().empty());
    EXPECT_FALSE(press(Key::Escape)) << "nothing left to cancel";
}

TEST_F(KeyboardTest, AltLeftGoesBack)
{
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    driver->setRootViewController(navigation);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    driver->finishAnimations();
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    // A plain Left is not used for navigation; Alt-Left pops the top screen and, once only the
    // root is left, is not consumed.
    EXPECT_FALSE(press(Key::Left)) << "a plain arrow is not back";
    EXPECT_TRUE(press(Key::Left, KeyModifierAlt));
    driver->finishAnimations();
    EXPECT_EQ(driver->navigationStack().size(), 1u);
    EXPECT_FALSE(press(Key::Left, KeyModifierAlt)) << "the root stays";
}

// Each case sets the list's offset y to start and expects expected after a single key press.
struct ScrollKeyCase {
    std::string name;
    Key key;
    double start;
    double expected;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ScrollKeyCase& c, std::ostream* os) { *os << c.name; }

// Reuses the keyboard fixture and adds the case as a parameter.
class ScrollKeyTest : public KeyboardTest, public ::testing::WithParamInterface<ScrollKeyCase> {};

TEST_P(ScrollKeyTest, ScrollsTheHoveredList)
{
    auto list = add<ScrollView>({ 0, 0, 400, 300 }, "list");
    list->setContentSize({ 400, 2000 });
    driver->settle();
    list->setContentOffset({ 0, GetParam().start });
    EXPECT_FALSE(press(GetParam().key)) << "no list under the pointer or focus";
    // (200, 150) lies inside the 400 by 300 list, which makes it the hovered list the key scrolls.
    driver->window().pointerMoved({ 200, 150 });
    press(GetParam().key);
    EXPECT_EQ(list->contentOffset().y, GetParam().expected);
}

// The list is 300 tall over 2000 of content, so End gives 2000 − 300 = 1700; a line is 40 points
// and a page 300 − 40 = 260, so PageUp from 1000 gives 740; Up and Home stop at 0.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollKeyTest,
    ::testing::Values(ScrollKeyCase { "Down", Key::Down, 0, 40 }, ScrollKeyCase { "UpAtTheTop", Key::Up, 0, 0 }, ScrollKeyCase { "PageDown", Key::PageDown, 0, 260 },
        ScrollKeyCase { "PageUp", Key::PageUp, 1000, 740 }, ScrollKeyCase { "End", Key::End, 0, 1700 }, ScrollKeyCase { "Home", Key::Home, 900, 0 }),
    [](const ::testing::TestParamInfo<ScrollKeyCase>& info) { return info.param.name; });

TEST_F(KeyboardTest, TabScrollsTheFocusedRowIntoView)
{
    auto list = add<ScrollView>({ 0, 0, 400, 300 }, "list");
    list->setContentSize({ 400, 2000 });
    for (int i = 0; i < 10; ++i) {
        // Buttons sit at y 10 + 100 i: in the 300-point list b0 to b2 (ending at 250) are visible
        // and b3 (310 to 350) is not.
        auto button = std::make_shared<Button>(Rect { 10, 10.0 + i * 100, 100, 40 });
        button->setAccessibilityIdentifier("b" + std::to_string(i));
        list->addSubview(button);
    }
    driver->settle();
    press(Key::Tab);
    press(Key::Tab);
    press(Key::Tab);
    EXPECT_EQ(focused(), "b2");
    EXPECT_EQ(list->contentOffset().y, 0) << "already visible";
    // b3 is below the visible part: focusable, and scrolled into view.
    press(Key::Tab);
    EXPECT_EQ(focused(), "b3");
    // Focusing b3 scrolls just far enough to show its bottom: 350 − 300 = 50.
    EXPECT_EQ(list->contentOffset().y, 50);
}

TEST_F(KeyboardTest, TheRowsOfAListOutOfSightAreNoStops)
{
    // A closed drop-down: its list has no height, its rows lie below it.
    auto dropDown = add<ScrollView>({ 0, 40, 400, 0 }, "drop-down");
    dropDown->setContentSize({ 400, 200 });
    auto hiddenRow = std::make_shared<Button>(Rect { 0, 0, 400, 44 });
    hiddenRow->setAccessibilityIdentifier("hidden row");
    dropDown->addSubview(hiddenRow);
    add<Button>({ 10, 100, 100, 40 }, "button");
    driver->settle();
    // The row lies inside a list with no visible height, so it is no stop, unlike b3 above, which
    // lay in a list's scrollable content.
    press(Key::Tab);
    EXPECT_EQ(focused(), "button");
    press(Key::Tab);
    EXPECT_EQ(focused(), "button") << "the only stop";
}

TEST_F(KeyboardTest, TabGoesOnWhenLeavingAFieldTakesAwayTheNextStop)
{
    // A search field whose cancel button shows only while it is edited.
    auto field = add<TextField>({ 10, 10, 200, 30 }, "field");
    auto cancel = add<Button>({ 220, 10, 80, 30 }, "cancel");
    add<Button>({ 10, 100, 100, 40 }, "below");
    cancel->setHidden(true);
    // The cancel button is a stop only while the field is edited: EditingDidBegin shows it and
    // EditingDidEnd hides it again.
    field->addAction([&](Control&) { cancel->setHidden(false); }, ControlEventEditingDidBegin);
    field->addAction([&](Control&) { cancel->setHidden(true); }, ControlEventEditingDidEnd);
    driver->settle();
    press(Key::Tab);
    ASSERT_EQ(focused(), "field");
    ASSERT_FALSE(cancel->isHidden());
    // Tab from the field ends its editing, which hides cancel, and the next stop is chosen after
    // that change.
    press(Key::Tab);
    EXPECT_EQ(focused(), "below") << "not stuck on a button that went";
}

TEST_F(KeyboardTest, SpacePressesTheFocusedControlButTypesInAField)
{
    auto button = add<Button>({ 10, 10, 100, 40 }, "button");
    auto field = add<TextField>({ 10, 100, 300, 30 }, "field");
    int pressed = 0;
    button->addAction([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    driver->settle();
    press(Key::Tab);
    // Space on the focused button is consumed and sends TouchUpInside.
    EXPECT_TRUE(press(Key::Space));
    EXPECT_EQ(pressed, 1);
    press(Key::Tab);
    ASSERT_EQ(focused(), "field");
    EXPECT_FALSE(press(Key::Space)) << "left for the typed text";
    EXPECT_EQ(pressed, 1);
    // The field keeps first responder, and the button was not pressed again.
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(KeyboardTest, ArrowsMoveBetweenTabsAndChooseThem)
{
    auto bar = add<TabBar>({ 0, 500, 600, 49 }, "bar");
    // Three items give buttons 0 to 2; the handler applies each choice, so arrow keys change
    // selectedIndex through it.
    bar->setItems({ std::make_shared<TabBarItem>("Featured", nullptr), std::make_shared<TabBarItem>("Search", nullptr), std::make_shared<TabBarItem>("More", nullptr) });
    bar->setSelectionHandler([&](int index) { bar->setSelectedIndex(index); });
    bar->setSelectedIndex(0);
    driver->settle();
    press(Key::Tab);
    // The first Tab focuses the button of the selected tab.
    ASSERT_EQ(driver->window().keyboardFocus(), bar->buttonAtIndex(0));
    EXPECT_TRUE(press(Key::Right));
    EXPECT_EQ(driver->window().keyboardFocus(), bar->buttonAtIndex(1));
    EXPECT_EQ(bar->selectedIndex(), 1);
    press(Key::Right);
    // Right at the last tab leaves it selected but is still consumed; Left then goes back to 1.
    EXPECT_TRUE(press(Key::Right)) << "the last tab keeps the key";
    EXPECT_EQ(bar->selectedIndex(), 2);
    press(Key::Left);
    EXPECT_EQ(bar->selectedIndex(), 1);
}

TEST_F(KeyboardTest, ArrowsChooseTheNeighbouringSegment)
{
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string> { "Today", "This week", "All time" });
    segments->setFrame({ 10, 10, 300, 30 });
    driver->window().addSubview(segments);
    segments->setSelectedSegmentIndex(0);
    // Segment 1 is disabled, so the arrows step between 0 and 2.
    segments->setEnabled(false, 1);
    std::vector<int> chosen;
    segments->addAction([&](Control& c) { chosen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); }, ControlEventValueChanged);
    driver->settle();
    press(Key::Tab);
    // Right from 0 skips the disabled 1 and selects 2; Right at 2 is consumed with no change; Left
    // skips back to 0, so the recorded changes are 2 then 0.
    EXPECT_TRUE(press(Key::Right));
    EXPECT_TRUE(press(Key::Right));
    EXPECT_TRUE(press(Key::Left));
    EXPECT_EQ(chosen, (std::vector<int> { 2, 0 })) << "the disabled segment is stepped over";
}

// Serves rows cell by cell, each labelled and identified as row n, and records the row of every
// selection.
struct NamedRows : TableViewDataSource, TableViewDelegate {
    int rows { 0 };
    std::vector<int> selected;
    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        cell->textLabel()->setText("row " + std::to_string(p.row));
        cell->setAccessibilityIdentifier("row " + std::to_string(p.row));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p.row); }
};

TEST_F(KeyboardTest, UpAndDownMoveBetweenRowsAndBringInTheNextOnes)
{
    auto model = std::make_shared<NamedRows>();
    model->rows = 50;
    auto table = add<TableView>({ 0, 0, 400, 300 }, "table");
    // The factory makes Default-style cells for the Cell identifier that cellForRowAtIndexPath
    // dequeues.
    table->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Default, id); }, "Cell");
    table->setDataSource(model);
    table->setDelegate(model);
    table->reloadData();
    driver->settle();
    press(Key::Tab);
    ASSERT_EQ(focused(), "row 0");
    press(Key::Down);
    EXPECT_EQ(focused(), "row 1");
    press(Key::Up);
    // The second Up, at row 0, keeps the focus there.
    press(Key::Up);
    EXPECT_EQ(focused(), "row 0") << "the first row stays";
    // Down past the rows on screen: the list scrolls and the focus follows into new rows.
    for (int i = 0; i < 20; ++i)
        press(Key::Down);
    // From row 0, twenty Downs reach row 20, well below the rows the 300-point table shows at
    // first, so the table must scroll to bring them in.
    EXPECT_EQ(focused(), "row 20");
    auto row = driver->window().keyboardFocus();
    // The row's bounds, converted into table coordinates, must overlap the table's bounds.
    EXPECT_TRUE(table->bounds().intersects(row->convertRectToView(row->bounds(), table.get()))) << "the focused row is in view";
    // Return on a focused row selects it through the delegate.
    press(Key::Return);
    EXPECT_EQ(model->selected, (std::vector<int> { 20 }));
}

TEST_F(KeyboardTest, TabWalksASampleScreenInReadingOrderAndAnAlertFirst)
{
    auto model = std::make_shared<NamedRows>();
    model->rows = 3;
    auto list = std::make_shared<ViewController>();
    list->setTabBarItem(std::make_shared<TabBarItem>("Featured", nullptr));
    auto other = std::make_shared<ViewController>();
    other->setTabBarItem(std::make_shared<TabBarItem>("Search", nullptr));
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({ list, other });
    driver->setRootViewController(tabs);
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string> { "Today", "All time" });
    segments->setFrame({ 10, 10, 300, 30 });
    segments->setAccessibilityIdentifier("period");
    list->view()->addSubview(segments);
    auto table = std::make_shared<TableView>(Rect { 0, 50, 400, 300 });
    table->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Default, id); }, "Cell");
    table->setDataSource(model);
    list->view()->addSubview(table);
    table->reloadData();
    driver->finishAnimations();

    auto walk = [&](int presses) {
        std::vector<std::string> order;
        for (int i = 0; i < presses; ++i) {
            press(Key::Tab);
            auto focus = driver->window().keyboardFocus();
            // The tab buttons have no identifier, so their accessibility label names them instead.
            order.push_back(!focus ? "none" : !focus->accessibilityIdentifier().empty() ? focus->accessibilityIdentifier() : focus->accessibilityLabel());
        }
        return order;
    };
    // Inside the first tab: the segments at y 10, the three rows below them, then the tab bar's
    // two buttons, wrapping back to period.
    EXPECT_EQ(walk(7), (std::vector<std::string> { "period", "row 0", "row 1", "row 2", "Featured", "Search", "period" }));

    // The alert has an empty delegate; while it shows, Tab only cycles between its two buttons.
    auto alert = std::make_shared<AlertView>("Sign in?", "", std::weak_ptr<AlertViewDelegate>(), "Cancel", std::vector<std::string> { "Sign in" });
    alert->show();
    driver->finishAnimations();
    const auto inAlert = walk(3);
    EXPECT_EQ(inAlert[0], inAlert[2]) << "only the alert's two buttons";
    EXPECT_NE(inAlert[0], inAlert[1]);
    for (const auto& name : inAlert)
        EXPECT_TRUE(name == "Cancel" || name == "Sign in") << name;
}

} // namespace
