/*
 * Checks what each kind of view reports to assistive technology through
 * accessibilityDescription(): its role, name, state bits and default action, and also its value,
 * text, screen bounds and the effects of accessibilitySetValue and accessibilityActivate. The
 * parameterized suite builds one view per DescribedCase inside the driver's window. It lets the
 * driver settle and then compares the description against that case's expectations. Two state
 * masks let each case pin only the bits it cares about. AccessibilityValueTest reuses the same
 * fixture for hand-written tests that need several views or follow-up actions.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// One kind of view as an assistive technology sees it, put in a window by make().
struct DescribedCase {
    // Serves both as the printed parameter and as the generated test name, so it must be unique
    // and made of letters, digits and underscores, as gtest requires.
    std::string name;
    // Builds the view, attaches it somewhere under the given window and returns the view to
    // inspect, which need not be the one added directly to the window.
    std::function<std::shared_ptr<View>(View& window)> make;
    AccessibilityRole role;
    std::string expectedName;
    // Every bit here must be set; bits outside both masks are not checked, so a case only fixes
    // the states it names.
    unsigned mustHave;
    // Every bit here must be clear; 0 puts no constraint on the states.
    unsigned mustNotHave;
    // The expected default action, empty for views that offer none, such as a disabled button.
    std::string action;
};

// Makes gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const DescribedCase& c, std::ostream* os) { *os << c.name; }

class AccessibilityDescriptionTest : public ::testing::TestWithParam<DescribedCase> {
protected:
    AccessibilityDescriptionTest()
    {
        // Set before the driver is built, so the driver's window is created under the pad idiom.
        Screen::configure(UserInterfaceIdiom::Pad);
        // The driver is given the environment's clock; env is declared before driver, so it is
        // destroyed after it and the clock outlives the driver.
        driver = std::make_unique<TestDriver>(&env.clock());
    }
    // Clears the shared presenter so an alert shown by one test, as in the alert test below, does
    // not carry into the next.
    ~AccessibilityDescriptionTest() override { AlertPresenter::shared().resetForTesting(); }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
};

// Sets the frame and adds the view to the window, returning the same pointer still typed as V so
// callers can go on using type-specific setters; the default frame is 200 by 40 at (20, 20).
template<typename V>
std::shared_ptr<V> placed(View& window, std::shared_ptr<V> view, Rect frame = { 20, 20, 200, 40 })
{
    view->setFrame(frame);
    window.addSubview(view);
    return view;
}

// The baseline for a view that is on screen and enabled; cases OR extra bits onto it.
constexpr unsigned kShown = AccessibilityStateShowing | AccessibilityStateVisible | AccessibilityStateEnabled;

TEST_P(AccessibilityDescriptionTest, DescribesItself)
{
    const auto& c = GetParam();
    auto view = c.make(driver->window());
    // Settling first lets layout and visibility reach their final state before the description is
    // read.
    driver->settle();
    const auto d = view->accessibilityDescription();
    EXPECT_EQ(d.role, c.role);
    EXPECT_EQ(d.name, c.expectedName);
    // Masking with mustHave and comparing the result to mustHave checks every required bit at
    // once; the hex print shows which bits were actually set.
    EXPECT_EQ(d.states & c.mustHave, c.mustHave) << "states " << std::hex << d.states;
    EXPECT_EQ(d.states & c.mustNotHave, 0u) << "states " << std::hex << d.states;
    EXPECT_EQ(d.action, c.action);
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibilityDescriptionTest,
    ::testing::Values(
        DescribedCase { "Button",
            [](View& w) {
                // With a normal-state title, the title becomes the name and the button can be
                // clicked and focused.
                auto b = placed(w, std::make_shared<Button>());
                b->setTitle("Play", ControlStateNormal);
                return b;
            },
            AccessibilityRole::PushButton, "Play", kShown | AccessibilityStateFocusable, AccessibilityStateFocused, "click" },
        DescribedCase { "DisabledButton",
            [](View& w) {
                auto b = placed(w, std::make_shared<Button>());
                b->setTitle("Play", ControlStateNormal);
                // Disabling is expected to drop Enabled, Focusable and the click action while
                // keeping Showing and the name.
                b->setEnabled(false);
                return b;
            },
            AccessibilityRole::PushButton, "Play", AccessibilityStateShowing, AccessibilityStateEnabled | AccessibilityStateFocusable, "" },
        DescribedCase { "IconButtonNamedByTheScreen",
            [](View& w) {
                auto b = placed(w, std::make_shared<Button>());
                // There is no title, so the accessibility label alone supplies the name.
                b->setAccessibilityLabel("Share");
                return b;
            },
            AccessibilityRole::PushButton, "Share", kShown, 0, "click" },
        DescribedCase { "SwitchOn",
            [](View& w) {
                auto s = placed(w, std::make_shared<Switch>());
                s->setAccessibilityLabel("Wi-Fi only");
                // Turning the switch on adds Checked; SwitchOff below expects that bit absent, and
                // an empty name when no label is set.
                s->setOn(true);
                return s;
            },
            AccessibilityRole::ToggleButton, "Wi-Fi only", kShown | AccessibilityStateCheckable | AccessibilityStateChecked, 0, "toggle" },
        DescribedCase { "SwitchOff",
            [](View& w) { return placed(w, std::make_shared<Switch>()); }, AccessibilityRole::ToggleButton, "", kShown | AccessibilityStateCheckable,
            AccessibilityStateChecked, "toggle" },
        DescribedCase { "Slider",
            [](View& w) { return placed(w, std::make_shared<Slider>()); }, AccessibilityRole::Slider, "", kShown | AccessibilityStateFocusable, 0, "" },
        DescribedCase { "SegmentedControlNamedBySelection",
            [](View& w) {
                auto s = placed(w, std::make_shared<SegmentedControl>(std::vector<std::string> { "Today", "This week" }));
                // The name comes from the selected segment's title, so index 1 gives "This week".
                s->setSelectedSegmentIndex(1);
                return s;
            },
            AccessibilityRole::PageTabList, "This week", kShown, 0, "" },
        DescribedCase { "Progress",
            [](View& w) { return placed(w, std::make_shared<ProgressView>()); }, AccessibilityRole::ProgressBar, "", kShown, AccessibilityStateFocusable, "" },
        DescribedCase { "SpinnerBusy",
            [](View& w) {
                auto a = placed(w, std::make_shared<ActivityIndicatorView>());
                // Only Busy is required here, not the kShown bits.
                a->startAnimating();
                return a;
            },
            AccessibilityRole::ProgressBar, "", AccessibilityStateBusy, 0, "" },
        DescribedCase { "Label",
            [](View& w) {
                auto l = placed(w, std::make_shared<Label>());
                l->setText("Most viewed");
                return l;
            },
            AccessibilityRole::Label, "Most viewed", kShown, AccessibilityStateFocusable, "" },
        DescribedCase { "HiddenLabel",
            [](View& w) {
                auto l = placed(w, std::make_shared<Label>());
                l->setText("Gone");
                // Hiding the label itself clears both Showing and Visible, while its text still
                // serves as the name.
                l->setHidden(true);
                return l;
            },
            AccessibilityRole::Label, "Gone", 0, AccessibilityStateShowing | AccessibilityStateVisible, "" },
        DescribedCase { "LabelInsideHiddenParent",
            [](View& w) {
                auto parent = placed(w, std::make_shared<View>());
                // Only the parent is hidden: the label is expected to keep its own Visible bit but
                // lose Showing, which takes ancestors into account.
                parent->setHidden(true);
                auto l = std::make_shared<Label>();
                l->setText("Inside");
                parent->addSubview(l);
                return l;
            },
            AccessibilityRole::Label, "Inside", AccessibilityStateVisible, AccessibilityStateShowing, "" },
        DescribedCase { "LabelScrolledOutOfItsList",
            [](View& w) {
                auto list = placed(w, std::make_shared<ScrollView>(), { 0, 0, 300, 200 });
                list->setContentSize({ 300, 2000 });
                // The list shows 200 points of a 2000-point content height, so a label at y = 900
                // lies outside the visible part; it keeps Visible but is expected to lack Showing.
                auto l = std::make_shared<Label>(Rect { 10, 900, 100, 20 });
                l->setText("Far down");
                list->addSubview(l);
                return l;
            },
            AccessibilityRole::Label, "Far down", AccessibilityStateVisible, AccessibilityStateShowing, "" },
        DescribedCase { "TextFieldNamedByPlaceholder",
            [](View& w) {
                auto f = placed(w, std::make_shared<TextField>());
                f->setPlaceholder("Search");
                // The placeholder "Search", not the typed text, is expected as the name.
                f->setText("cats");
                return f;
            },
            AccessibilityRole::Entry, "Search", kShown | AccessibilityStateEditable | AccessibilityStateFocusable, 0, "activate" },
        DescribedCase { "PasswordField",
            [](View& w) {
                auto f = placed(w, std::make_shared<TextField>());
                f->setAccessibilityLabel("Password");
                // Secure entry turns the role into PasswordText while the label still names the
                // field.
                f->setSecureTextEntry(true);
                return f;
            },
            AccessibilityRole::PasswordText, "Password", kShown, 0, "activate" },
        DescribedCase { "ReadOnlyTextView",
            [](View& w) {
                auto t = placed(w, std::make_shared<TextView>());
                // A read-only text view is expected to keep the Entry role and MultiLine but have
                // no Editable, no Focusable and no action.
                t->setEditable(false);
                return t;
            },
            AccessibilityRole::Entry, "", AccessibilityStateMultiLine, AccessibilityStateEditable | AccessibilityStateFocusable, "" },
        DescribedCase { "ImageNamedByTheScreen",
            [](View& w) {
                auto i = placed(w, std::make_shared<ImageView>());
                i->setAccessibilityLabel("Channel picture");
                return i;
            },
            AccessibilityRole::Image, "Channel picture", kShown, 0, "" },
        DescribedCase { "ScrollView",
            [](View& w) { return placed(w, std::make_shared<ScrollView>()); }, AccessibilityRole::ScrollPane, "", kShown, 0, "" },
        DescribedCase { "RowNamedByItsLabels",
            [](View& w) {
                // Subtitle style provides both labels, and the expected name joins them with a
                // comma and a space: "A video, by someone".
                auto cell = placed(w, std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "cell"), { 0, 0, 300, 60 });
                cell->textLabel()->setText("A video");
                cell->detailTextLabel()->setText("by someone");
                cell->setSelected(true, false);
                return cell;
            },
            AccessibilityRole::ListItem, "A video, by someone", kShown | AccessibilityStateSelectable | AccessibilityStateSelected | AccessibilityStateFocusable, 0,
            "click" },
        DescribedCase { "SelectedTab",
            [](View& w) {
                auto bar = placed(w, std::make_shared<TabBar>(), { 0, 500, 400, 49 });
                bar->setItems({ std::make_shared<TabBarItem>("Featured", nullptr), std::make_shared<TabBarItem>("Search", nullptr) });
                // Selecting index 1 marks button 1 Selected; UnselectedTab checks that button 0 of
                // the same setup lacks that bit.
                bar->setSelectedIndex(1);
                return bar->buttonAtIndex(1);
            },
            AccessibilityRole::PageTab, "Search", kShown | AccessibilityStateSelectable | AccessibilityStateSelected, 0, "click" },
        DescribedCase { "UnselectedTab",
            [](View& w) {
                auto bar = placed(w, std::make_shared<TabBar>(), { 0, 500, 400, 49 });
                bar->setItems({ std::make_shared<TabBarItem>("Featured", nullptr), std::make_shared<TabBarItem>("Search", nullptr) });
                bar->setSelectedIndex(1);
                return bar->buttonAtIndex(0);
            },
            AccessibilityRole::PageTab, "Featured", kShown | AccessibilityStateSelectable, AccessibilityStateSelected, "click" },
        DescribedCase { "TabBar",
            [](View& w) { return placed(w, std::make_shared<TabBar>()); }, AccessibilityRole::PageTabList, "", kShown, 0, "" },
        DescribedCase { "NavigationBarNamedByItsTitle",
            [](View& w) {
                auto bar = placed(w, std::make_shared<NavigationBar>(), { 0, 0, 400, 44 });
                // The bar takes its name from the title of the pushed item.
                bar->pushNavigationItem(std::make_shared<NavigationItem>("Settings"), false);
                return bar;
            },
            AccessibilityRole::ToolBar, "Settings", kShown, 0, "" },
        DescribedCase { "PlainViewWithARoleFromTheScreen",
            [](View& w) {
                auto v = placed(w, std::make_shared<View>());
                // A role set on a plain view overrides its own, and the expected name comes from
                // the child label's text.
                v->setAccessibilityRole(AccessibilityRole::Dialog);
                auto title = std::make_shared<Label>();
                title->setText("Add to playlist");
                v->addSubview(title);
                return v;
            },
            AccessibilityRole::Dialog, "Add to playlist", kShown, 0, "" }),
    [](const ::testing::TestParamInfo<DescribedCase>& info) { return info.param.name; });

// Hand-written tests sharing the pad-idiom fixture and its presenter reset.
class AccessibilityValueTest : public AccessibilityDescriptionTest {};

TEST_F(AccessibilityValueTest, SlidersAndProgressCarryTheirValue)
{
    auto slider = placed(driver->window(), std::make_shared<Slider>());
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    // A slider's value carries current, minimum and maximum, so 4 within 0..10 is reported as {4,
    // 0, 10}.
    slider->setValue(4);
    auto progress = placed(driver->window(), std::make_shared<ProgressView>(), { 20, 100, 200, 10 });
    // A progress view is expected to report the fixed range 0..1, so 0.25 gives {0.25, 0, 1}.
    progress->setProgress(0.25);
    const auto s = slider->accessibilityDescription();
    ASSERT_TRUE(s.value);
    EXPECT_EQ(*s.value, (AccessibilityDescription::Value { 4, 0, 10 }));
    const auto p = progress->accessibilityDescription();
    ASSERT_TRUE(p.value);
    EXPECT_EQ(*p.value, (AccessibilityDescription::Value { 0.25, 0, 1 }));
}

TEST_F(AccessibilityValueTest, SettingAValueActsLikeTheUserAndTellsTheScreen)
{
    auto slider = placed(driver->window(), std::make_shared<Slider>());
    slider->setMaximumValue(10);
    int changes = 0;
    slider->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    // Setting the value goes through the same path as a user change and fires ValueChanged exactly
    // once.
    EXPECT_TRUE(slider->accessibilitySetValue(7));
    EXPECT_EQ(slider->value(), 7);
    EXPECT_EQ(changes, 1);
    // 70 is past the maximum of 10, so it is clamped to 10 and still reported as accepted.
    EXPECT_TRUE(slider->accessibilitySetValue(70)) << "clamped, as a drag past the end";
    EXPECT_EQ(slider->value(), 10);

    auto segments = placed(driver->window(), std::make_shared<SegmentedControl>(std::vector<std::string> { "A", "B", "C" }), { 20, 100, 300, 30 });
    segments->setSelectedSegmentIndex(0);
    // Disables segment index 2 only, which the refusal below depends on.
    segments->setEnabled(false, 2);
    int segmentChanges = 0;
    segments->addAction([&](Control&) { ++segmentChanges; }, ControlEventValueChanged);
    EXPECT_TRUE(segments->accessibilitySetValue(1));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // Index 2 is disabled and index 5 is out of range; both return false without firing, so the
    // change count stays at 1.
    EXPECT_FALSE(segments->accessibilitySetValue(2)) << "a disabled segment";
    EXPECT_FALSE(segments->accessibilitySetValue(5));
    EXPECT_EQ(segmentChanges, 1);
    // The name follows the new selection to segment 1, "B".
    EXPECT_EQ(segments->accessibilityDescription().name, "B");
}

TEST_F(AccessibilityValueTest, AFieldReportsItsTextCaretAndSelection)
{
    auto field = placed(driver->window(), std::make_shared<TextField>());
    field->setText("héllo world");
    field->becomeFirstResponder();
    // Offsets are in bytes: h at 0, é at 1 and 2, l, l, o and the space at 3 to 6, so "world"
    // spans 7 to 12.
    field->setSelectedRange({ 7, 5 }); // "world" (é is two bytes)
    const auto d = field->accessibilityDescription();
    ASSERT_TRUE(d.text);
    EXPECT_EQ(d.text->text, "héllo world");
    EXPECT_EQ(d.text->selectionStart, 7u);
    EXPECT_EQ(d.text->selectionEnd, 12u);
    EXPECT_TRUE(d.has(AccessibilityStateFocused)) << "the field being edited has the focus";

    // With secure entry turned on, the reported text must no longer contain the typed word.
    field->setSecureTextEntry(true);
    const auto secret = field->accessibilityDescription();
    EXPECT_EQ(secret.text->text.find("world"), std::string::npos) << "a password is never read out";
}

TEST_F(AccessibilityValueTest, BoundsAreOnTheScreen)
{
    auto label = placed(driver->window(), std::make_shared<Label>(), { 10, 20, 100, 30 });
    // Screen bounds add the window's screen origin to the frame: (10, 20) plus (300, 200) gives
    // (310, 220), with the size unchanged.
    driver->window().setScreenOrigin({ 300, 200 });
    EXPECT_EQ(label->accessibilityDescription().bounds, (Rect { 310, 220, 100, 30 }));
}

TEST_F(AccessibilityValueTest, AnAlertIsAnAlertNamedByItsTitleWithItsMessage)
{
    // A root view controller is in place before the alert is shown, and settling lets the
    // presentation finish before the overlay is looked up by its id.
    driver->setRootViewController(std::make_shared<ViewController>());
    auto alert = std::make_shared<AlertView>("Download failed", "The network went away.", std::weak_ptr<AlertViewDelegate>(), "OK", std::vector<std::string> {});
    alert->show();
    driver->settle();
    auto overlay = driver->findById("AlertView");
    ASSERT_TRUE(overlay);
    const auto d = overlay->accessibilityDescription();
    EXPECT_EQ(d.role, AccessibilityRole::Alert);
    EXPECT_EQ(d.name, "Download failed");
    // The message is reported as the description, apart from the title used as the name.
    EXPECT_EQ(d.description, "The network went away.");
}

TEST_F(AccessibilityValueTest, ActivatingAButtonScrolledOutOfItsListScrollsItInAndPressesIt)
{
    auto list = placed(driver->window(), std::make_shared<ScrollView>(), { 0, 0, 400, 300 });
    list->setContentSize({ 400, 2000 });
    // The list shows 300 points, so a button at y = 1000 to 1040 starts off screen.
    auto button = std::make_shared<Button>(Rect { 10, 1000, 100, 40 });
    list->addSubview(button);
    int pressed = 0;
    button->addAction([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    driver->settle();
    EXPECT_TRUE(button->accessibilityActivate());
    driver->settle();
    EXPECT_EQ(pressed, 1);
    // To bring the button's bottom edge at 1040 into a 300-point view, the offset must reach at
    // least 740, hence the check against 700.
    EXPECT_GT(list->contentOffset().y, 700);

    button->setHidden(true);
    // Once hidden, the button cannot be activated, and the call returns false.
    EXPECT_FALSE(button->accessibilityActivate()) << "not on screen";
}

} // namespace
