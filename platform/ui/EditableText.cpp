/*
 * Keeps the caret and selection of an editable text as UTF-8 byte offsets snapped back to
 * character boundaries, and applies the editing keys to them. Caret moves go through setSelection,
 * which snaps both ends and notifies only on a change. Edits go through replaceSelection, which
 * clears marked text, asks the subclass's replaceTextRange and puts the caret after the inserted
 * text.
 */
#include "platform/ui/EditableText.h"

#include "platform/ui/Pasteboard.h"

#include <algorithm>

namespace platform::ui {

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::size_t previousCharacterBoundary(const std::string& s, std::size_t offset)
{
    offset = std::min(offset, s.size());
    if (offset == 0)
        return 0;
    // In "aé" (a, then two bytes for é), offset 3 steps to 2, a continuation byte, and then to 1.
    --offset;
    while (offset > 0 && isContinuationByte(s[offset]))
        --offset;
    return offset;
}

std::size_t nextCharacterBoundary(const std::string& s, std::size_t offset)
{
    // Offsets at or past the end give the end. From 1 in "aé", 2 is a continuation byte, so the
    // result is 3.
    if (offset >= s.size())
        return s.size();
    ++offset;
    while (offset < s.size() && isContinuationByte(s[offset]))
        ++offset;
    return offset;
}

std::size_t characterBoundaryAtOrBefore(const std::string& s, std::size_t offset)
{
    offset = std::min(offset, s.size());
    // The end and 0 count as boundaries, so only offsets inside the text are moved back.
    while (offset > 0 && offset < s.size() && isContinuationByte(s[offset]))
        --offset;
    return offset;
}

TextRange EditableText::selectedRange() const
{
    // The anchor may lie after the caret after selecting leftwards, so the range is normalised.
    const std::size_t start = std::min(m_anchor, m_caret);
    return { start, std::max(m_anchor, m_caret) - start };
}

void EditableText::setSelectedRange(TextRange range) { setSelection(range.location, range.location + range.length); }

void EditableText::setSelection(std::size_t anchor, std::size_t caret)
{
    const std::string& text = editableText();
    anchor = characterBoundaryAtOrBefore(text, anchor);
    caret = characterBoundaryAtOrBefore(text, caret);
    // Nothing changed, so selectionDidChange is not called.
    if (anchor == m_anchor && caret == m_caret)
        return;
    m_anchor = anchor;
    m_caret = caret;
    selectionDidChange();
}

std::string EditableText::selectedText() const
{
    const TextRange range = selectedRange();
    return editableText().substr(range.location, range.length);
}

void EditableText::selectAll() { setSelection(0, editableText().size()); }

void EditableText::resetSelectionToEnd()
{
    m_markedText.clear();
    m_markedCursor = 0;
    // Selection changes here without calling selectionDidChange.
    m_anchor = m_caret = editableText().size();
}

bool EditableText::replaceSelection(const std::string& replacement)
{
    const TextRange range = selectedRange();
    // Marked text is cleared even when the replacement is refused; a redraw is then needed only if
    // preedit text had been shown.
    const bool hadMarkedText = !m_markedText.empty();
    m_markedText.clear();
    m_markedCursor = 0;
    if (!replaceTextRange(range, replacement)) {
        if (hadMarkedText)
            selectionDidChange();
        return false;
    }
    // The caret goes after the inserted text: replacing 2..5 with "xy" puts it at 4, clamped to
    // the text's current length.
    m_anchor = m_caret = std::min(editableText().size(), range.location + replacement.size());
    selectionDidChange();
    return true;
}

void EditableText::deleteBackwardAtCaret()
{
    if (!hasSelection()) {
        if (m_caret == 0)
            return;
        // The anchor moves back one character and the caret stays, so replaceSelection deletes
        // exactly that character.
        m_anchor = previousCharacterBoundary(editableText(), m_caret);
    }
    replaceSelection("");
}

void EditableText::deleteForwardAtCaret()
{
    if (!hasSelection()) {
        if (m_caret >= editableText().size())
            return;
        m_anchor = nextCharacterBoundary(editableText(), m_caret);
    }
    replaceSelection("");
}

std::size_t EditableText::offsetOnAdjacentLine(std::size_t, int direction) const { return direction < 0 ? 0 : editableText().size(); }

void EditableText::moveCaret(CaretMove move, Selecting selecting)
{
    const std::string& text = editableText();
    const TextRange range = selectedRange();
    std::size_t caret = m_caret;
    switch (move) {
    case CaretMove::Left:
        // Without Shift, Left on a selection lands at its start, as desktop editors do.
        caret = selecting == Selecting::No && hasSelection() ? range.location : previousCharacterBoundary(text, m_caret);
        break;
    case CaretMove::Right:
        // Right without Shift on a selection lands at its end.
        caret = selecting == Selecting::No && hasSelection() ? range.location + range.length : nextCharacterBoundary(text, m_caret);
        break;
    case CaretMove::Up:
        caret = offsetOnAdjacentLine(m_caret, -1);
        break;
    case CaretMove::Down:
        caret = offsetOnAdjacentLine(m_caret, 1);
        break;
    case CaretMove::LineStart:
        caret = lineStart(m_caret);
        break;
    case CaretMove::LineEnd:
        caret = lineEnd(m_caret);
        break;
    }
    // With Shift the anchor stays and only the caret moves; without it the selection collapses to
    // the caret.
    setSelection(selecting == Selecting::Yes ? m_anchor : caret, caret);
}

void EditableText::copySelection() const
{
    if (hasSelection())
        Pasteboard::generalPasteboard().setString(selectedText());
}

void EditableText::cutSelection()
{
    if (!hasSelection())
        return;
    copySelection();
    replaceSelection("");
}

void EditableText::paste()
{
    // A missing or empty pasteboard string changes nothing.
    if (auto text = Pasteboard::generalPasteboard().string(); text && !text->empty())
        replaceSelection(*text);
}

void EditableText::setMarkedText(std::string text, std::size_t cursor)
{
    // The cursor is snapped against the new text before that text is moved into the member.
    m_markedCursor = characterBoundaryAtOrBefore(text, cursor);
    m_markedText = std::move(text);
    selectionDidChange();
}

bool EditableText::handleEditingKey(Key key, unsigned modifiers)
{
    // Shift turns any caret move into extending the selection.
    const Selecting selecting = modifiers & KeyModifierShift ? Selecting::Yes : Selecting::No;
    const bool control = modifiers & KeyModifierControl;
    // While the input method composes, it owns the keys.
    if (!m_markedText.empty())
        return key != Key::Tab && key != Key::Escape;
    switch (key) {
    case Key::Left:
        moveCaret(CaretMove::Left, selecting);
        return true;
    case Key::Right:
        moveCaret(CaretMove::Right, selecting);
        return true;
    case Key::Up:
        // In a one-line text Up and Down go unused and return false.
        if (!isMultiline())
            return false;
        moveCaret(CaretMove::Up, selecting);
        return true;
    case Key::Down:
        if (!isMultiline())
            return false;
        moveCaret(CaretMove::Down, selecting);
        return true;
    case Key::Home:
        moveCaret(CaretMove::LineStart, selecting);
        return true;
    case Key::End:
        moveCaret(CaretMove::LineEnd, selecting);
        return true;
    case Key::Backspace:
        deleteBackwardAtCaret();
        return true;
    case Key::Delete:
        deleteForwardAtCaret();
        return true;
    case Key::A:
        // Without Control, A, C, X and V return false.
        if (!control)
            return false;
        selectAll();
        return true;
    case Key::C:
        if (!control)
            return false;
        copySelection();
        return true;
    case Key::X:
        if (!control)
            return false;
        cutSelection();
        return true;
    case Key::V:
        if (!control)
            return false;
        paste();
        return true;
    default:
        return false;
    }
}

} // namespace platform::ui
