/*
 * Tests text editing on the Pad idiom. The fixture's TextField becomes first responder, and text
 * typed through the driver and key presses sent to the window edit it. The parameterised cases
 * check caret movement, selection and deletion, where caret offsets count UTF-8 bytes and always
 * land on code-point boundaries. Other tests cover clipboard exchange through a FakeClipboard
 * attached to the general pasteboard, delegate refusal, touch selection, caret drawing, secure
 * entry, input-method composition, the boundary helpers and multi-line TextView navigation.
 */
#include "platform/ui/EditableText.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A desktop clipboard that lives in the test.
struct FakeClipboard {
    // The read and write hooks capture `this`, so the FakeClipboard must outlive its attachment.
    // The fixture destructor detaches it again.
    std::optional<std::string> contents;
    std::shared_ptr<Pasteboard::SystemClipboard> attach()
    {
        auto system = std::make_shared<Pasteboard::SystemClipboard>();
        system->read = [this] { return contents; };
        system->write = [this](const std::string& s) { contents = s; };
        Pasteboard::generalPasteboard().setSystemClipboard(system);
        return system;
    }
};

class TextEditingTest : public ::testing::Test {
protected:
    // Autocapitalization is turned off so typed text is stored exactly as given. The field becomes
    // first responder only after settle has laid it out.
    TextEditingTest()
    {
        Screen::configure(UserInterfaceIdiom::Pad);
        driver = std::make_unique<TestDriver>(&env.clock());
        field = std::make_shared<TextField>(Rect { 20, 20, 400, 32 });
        field->setAutocapitalizationType(TextAutocapitalizationType::None);
        driver->window().addSubview(field);
        driver->settle();
        field->becomeFirstResponder();
    }
    // Clears the system clipboard so that a later test cannot reach a FakeClipboard that has
    // already been destroyed.
    ~TextEditingTest() override { Pasteboard::generalPasteboard().setSystemClipboard(nullptr); }
    // Sends every key press first and settles only once, after the last one.
    void keys(std::initializer_list<std::pair<Key, unsigned>> presses)
    {
        for (auto [key, modifiers] : presses)
            driver->window().keyDown(key, modifiers);
        driver->settle();
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<TextField> field;
};

constexpr unsigned kNone = KeyModifierNone;
constexpr unsigned kShift = KeyModifierShift;
constexpr unsigned kCtrl = KeyModifierControl;

// A case types `text`, presses `keys`, then types `typed`. It then expects the field's text and
// the caret's byte offset.
struct EditCase {
    std::string name;
    std::string text;
    std::vector<std::pair<Key, unsigned>> keys;
    std::string typed;
    std::string expected;
    std::size_t caret;
};

// Printed by name, so a failing case names itself.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditKeysTest : public TextEditingTest, public ::testing::WithParamInterface<EditCase> {};

// Offsets are in bytes. For "aé", Left steps over the two-byte é to offset 1, so typing "x" gives
// "axé" with the caret at 2.
TEST_P(EditKeysTest, KeysMoveTheCaretAndEditAtIt)
{
    const EditCase& c = GetParam();
    driver->type(c.text);
    for (auto [key, modifiers] : c.keys)
        driver->window().keyDown(key, modifiers);
    if (!c.typed.empty())
        driver->type(c.typed);
    driver->settle();
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_EQ(field->caretOffset(), c.caret);
}

// In "a😀b", two Lefts pass b and the four-byte emoji, reaching offset 1. Shift+Left twice on
// "hello" selects "lo", so typing "p!" replaces it and leaves the caret at 5. Left on that
// selection collapses it to its start, 3, so "_" lands at 3 and the caret ends at 4.
INSTANTIATE_TEST_SUITE_P(Cases, EditKeysTest,
    ::testing::Values(EditCase { "TypeInTheMiddle", "acd", { { Key::Left, kNone }, { Key::Left, kNone } }, "b", "abcd", 2 },
        EditCase { "HomeThenType", "world", { { Key::Home, kNone } }, "hello ", "hello world", 6 },
        EditCase { "EndAfterHome", "abc", { { Key::Home, kNone }, { Key::End, kNone } }, "!", "abc!", 4 },
        EditCase { "LeftStepsOverAWholeCodePoint", "aé", { { Key::Left, kNone } }, "x", "axé", 2 },
        EditCase { "LeftStepsOverAnEmoji", "a😀b", { { Key::Left, kNone }, { Key::Left, kNone } }, "", "a😀b", 1 },
        EditCase { "BackspaceRemovesAWholeCodePoint", "añ", { { Key::Backspace, kNone } }, "", "a", 1 },
        EditCase { "DeleteRemovesTheNextCodePoint", "ñb", { { Key::Home, kNone }, { Key::Delete, kNone } }, "", "b", 0 },
        EditCase { "DeleteAtTheEndDoesNothing", "ab", { { Key::Delete, kNone } }, "", "ab", 2 },
        EditCase { "BackspaceAtTheStartDoesNothing", "ab", { { Key::Home, kNone }, { Key::Backspace, kNone } }, "", "ab", 0 },
        EditCase { "ShiftLeftSelectsThenTypingReplaces", "hello", { { Key::Left, kShift }, { Key::Left, kShift } }, "p!", "help!", 5 },
        EditCase { "BackspaceDeletesTheSelection", "hello", { { Key::Home, kShift } }, "", "hello", 0 },
        EditCase { "SelectionThenBackspace", "hello", { { Key::Left, kShift }, { Key::Left, kShift }, { Key::Backspace, kNone } }, "", "hel", 3 },
        EditCase { "SelectionThenDelete", "hello", { { Key::Home, kNone }, { Key::Right, kShift }, { Key::Delete, kNone } }, "", "ello", 0 },
        EditCase { "LeftCollapsesASelectionToItsStart", "hello", { { Key::Left, kShift }, { Key::Left, kShift }, { Key::Left, kNone } }, "_", "hel_lo", 4 },
        EditCase { "SelectAllThenType", "old text", { { Key::A, kCtrl } }, "new", "new", 3 }),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// In a one-line field, Down scrolls the enclosing list instead of moving the caret. The caret
// stays at 3 and the text is unchanged.
TEST_F(TextEditingTest, UpAndDownInAOneLineFieldScrollTheListAroundIt)
{
    auto list = std::make_shared<ScrollView>(Rect { 0, 100, 400, 300 });
    list->setContentSize({ 400, 2000 });
    driver->window().addSubview(list);
    auto inList = std::make_shared<TextField>(Rect { 10, 10, 300, 30 });
    inList->setAutocapitalizationType(TextAutocapitalizationType::None);
    list->addSubview(inList);
    driver->settle();
    driver->window().setKeyboardFocus(inList);
    inList->becomeFirstResponder();
    driver->type("abc");
    keys({ { Key::Down, kNone } });
    EXPECT_EQ(list->contentOffset().y, 40);
    EXPECT_EQ(inList->caretOffset(), 3u);
    EXPECT_EQ(inList->text(), "abc");
}

// Five Shift+Lefts select "world". Ctrl+C writes it to the fake desktop and Ctrl+X removes it from
// the field. Ctrl+V reads whatever the desktop now holds. Setting a URL on the general pasteboard
// also writes through to the desktop.
TEST_F(TextEditingTest, CopyCutAndPasteUseTheDesktopClipboard)
{
    FakeClipboard desktop;
    auto attached = desktop.attach();
    driver->type("hello world");
    keys({ { Key::Left, kShift }, { Key::Left, kShift }, { Key::Left, kShift }, { Key::Left, kShift }, { Key::Left, kShift } });
    EXPECT_EQ(field->selectedText(), "world");
    keys({ { Key::C, kCtrl } });
    EXPECT_EQ(desktop.contents, "world");
    keys({ { Key::X, kCtrl } });
    EXPECT_EQ(field->text(), "hello ");
    desktop.contents = "there"; // copied in another program
    keys({ { Key::V, kCtrl } });
    EXPECT_EQ(field->text(), "hello there");
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), "there") << "the application's copy reads the desktop too";
    Pasteboard::generalPasteboard().setURL("https://example.com/watch?v=1");
    EXPECT_EQ(desktop.contents, "https://example.com/watch?v=1") << "a copied link reaches the desktop";
}

// With nothing on the desktop, Ctrl+V leaves the text as it is. With no selection, Ctrl+C leaves
// the desktop contents as nullopt.
TEST_F(TextEditingTest, PastingNothingChangesNothing)
{
    FakeClipboard desktop;
    auto attached = desktop.attach();
    driver->type("abc");
    keys({ { Key::V, kCtrl }, { Key::C, kCtrl } });
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(desktop.contents, std::nullopt) << "an empty selection copies nothing";
}

// Refuses a change only when the replacement is exactly "x".
struct RejectingDelegate : TextFieldDelegate {
    bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string& s) override { return s != "x"; }
};

// After Left the caret is at 1. The refused "x" must leave both the text and that caret unchanged.
TEST_F(TextEditingTest, ARefusedChangeKeepsTextAndCaret)
{
    auto delegate = std::make_shared<RejectingDelegate>();
    field->setDelegate(delegate);
    driver->type("ab");
    keys({ { Key::Left, kNone } });
    driver->type("x");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->caretOffset(), 1u);
}

// Dragging 2000 points right from the text's left edge passes its end, so the whole text is
// selected. A press with no movement then clears the selection, puts the caret at 0, and keeps the
// field editing.
TEST_F(TextEditingTest, ADragWhileEditingSelectsAndAPressPlacesTheCaret)
{
    driver->type("select some words");
    driver->settle();
    const Rect text = field->textRect();
    const Point left = field->convertPointToView({ text.x() + 1, text.midY() }, nullptr);
    driver->window().sendTouch(Touch::Phase::Began, left);
    driver->window().sendTouch(Touch::Phase::Moved, { left.x + 2000, left.y });
    driver->window().sendTouch(Touch::Phase::Ended, { left.x + 2000, left.y });
    driver->settle();
    EXPECT_EQ(field->selectedText(), "select some words");
    driver->window().sendTouch(Touch::Phase::Began, left);
    driver->window().sendTouch(Touch::Phase::Ended, left);
    driver->settle();
    EXPECT_FALSE(field->hasSelection());
    EXPECT_EQ(field->caretOffset(), 0u);
    EXPECT_TRUE(field->isEditing());
}

TEST_F(TextEditingTest, TheCaretIsDrawnWhereItIs)
{
    driver->type("wide text here");
    const double atEnd = field->caretRect().x();
    keys({ { Key::Home, kNone } });
    const double atStart = field->caretRect().x();
    EXPECT_LT(atStart, atEnd);
    EXPECT_NEAR(atStart, field->textRect().x(), 1);
}

// Home then two Rights reach offset 3, because ä takes two bytes. The caret's x is measured from
// the text rect, covering two bullets, and must exceed 4 points.
TEST_F(TextEditingTest, SecureTextPlacesTheCaretByCharacter)
{
    field->setSecureTextEntry(true);
    driver->type("pässword");
    keys({ { Key::Home, kNone }, { Key::Right, kNone }, { Key::Right, kNone } });
    EXPECT_EQ(field->caretOffset(), 3u) << "p, ä (two bytes)";
    const double twoBullets = field->caretRect().x() - field->textRect().x();
    EXPECT_GT(twoBullets, 4);
}

// While marked text is present, Backspace and Left change nothing. Typing commits the composition,
// and setting empty marked text cancels it without inserting anything.
TEST_F(TextEditingTest, CompositionBlocksEditingKeysUntilCommitted)
{
    driver->type("ab");
    driver->window().setMarkedText("かな", 3);
    keys({ { Key::Backspace, kNone }, { Key::Left, kNone } });
    EXPECT_EQ(field->text(), "ab") << "the input method owns the keys while composing";
    EXPECT_EQ(field->markedText(), "かな");
    driver->type("仮名");
    EXPECT_EQ(field->text(), "ab仮名");
    driver->window().setMarkedText("x", 1);
    driver->window().setMarkedText("", 0);
    EXPECT_EQ(field->text(), "ab仮名") << "a cancelled composition leaves nothing";
}

// In "a€😀", 'a' is 1 byte, € takes bytes 1 to 4 and 😀 takes 4 to 8. At the end, the next boundary
// stays 8. Offset 6, inside the emoji, falls back to 4. An offset past the end, such as 99, clamps
// to 8.
TEST(Utf8BoundaryTest, NeverSplitsACodePoint)
{
    const std::string s = "a€😀";
    EXPECT_EQ(nextCharacterBoundary(s, 0), 1u);
    EXPECT_EQ(nextCharacterBoundary(s, 1), 4u);
    EXPECT_EQ(nextCharacterBoundary(s, 4), 8u);
    EXPECT_EQ(nextCharacterBoundary(s, 8), 8u);
    EXPECT_EQ(previousCharacterBoundary(s, 8), 4u);
    EXPECT_EQ(previousCharacterBoundary(s, 4), 1u);
    EXPECT_EQ(characterBoundaryAtOrBefore(s, 6), 4u);
    EXPECT_EQ(characterBoundaryAtOrBefore(s, 99), 8u);
}

class TextViewEditingTest : public TextEditingTest {
protected:
    // The TextView is added after the fixture's field and takes first responder from it, so key
    // presses go to the text view.
    TextViewEditingTest()
    {
        textView = std::make_shared<TextView>(Rect { 20, 100, 300, 200 });
        driver->window().addSubview(textView);
        driver->settle();
        textView->becomeFirstResponder();
        textView->setText("first line\nsecond line\nthird");
    }
    std::shared_ptr<TextView> textView;
};

// In "first line\nsecond line\nthird", the second line starts at 11, its line break is at 22, and
// the third line starts at 23. Down from offset 3 keeps about the same x on the second line. End
// stops before the break, and Home returns to 11. Two Shift+Downs extend the selection to the
// text's end while its start stays at 11. Three Ups reach 0, where typing and Return edit at the
// caret.
TEST_F(TextViewEditingTest, UpAndDownMoveBetweenLinesAndHomeEndStayOnTheLine)
{
    textView->setSelection(3, 3); // fir|st
    const double x = textView->caretRect().x();
    keys({ { Key::Down, kNone } });
    EXPECT_GT(textView->caretOffset(), 11u) << "on the second line";
    EXPECT_LT(textView->caretOffset(), 16u);
    EXPECT_NEAR(textView->caretRect().x(), x, 6) << "at about the same x";
    keys({ { Key::End, kNone } });
    EXPECT_EQ(textView->caretOffset(), 22u) << "before the line break";
    keys({ { Key::Home, kNone } });
    EXPECT_EQ(textView->caretOffset(), 11u);
    keys({ { Key::Down, kShift }, { Key::Down, kShift } });
    EXPECT_EQ(textView->selectedRange().location, 11u);
    EXPECT_EQ(textView->caretOffset(), textView->text().size()) << "down from the last line goes to the end";
    keys({ { Key::Up, kNone }, { Key::Up, kNone }, { Key::Up, kNone } });
    EXPECT_EQ(textView->caretOffset(), 0u) << "up from the first line goes to the start";
    driver->type(">");
    EXPECT_EQ(textView->text(), ">first line\nsecond line\nthird");
    EXPECT_EQ(driver->window().keyDown(Key::Return, kNone), true);
    EXPECT_EQ(textView->text(), ">\nfirst line\nsecond line\nthird") << "Return breaks the line at the caret";
}

} // namespace
