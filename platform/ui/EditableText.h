#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Key.h"
#include "platform/ui/TextInputTraits.h"

#include <cstddef>
#include <string>

namespace platform::ui {

class View;

// The byte offset of the UTF-8 character boundary before or after an offset, so a
// caret never stands inside a code point.
std::size_t previousCharacterBoundary(const std::string&, std::size_t offset);
std::size_t nextCharacterBoundary(const std::string&, std::size_t offset);
// The offset itself when it is a boundary, else the boundary before it.
std::size_t characterBoundaryAtOrBefore(const std::string&, std::size_t offset);

// The caret, the selection and the input method's preedit text of an editable text
// (a text field or a text view), and the desktop editing keys that act on them: arrows,
// Home/End with Shift to select, Backspace/Delete, Ctrl-A/C/X/V against the general
// pasteboard. Offsets are UTF-8 bytes and always sit on character boundaries. The text
// itself stays with the view, which checks every change with its delegate.
class EditableText {
public:
    enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd };
    enum class Selecting { No, Yes };

    virtual ~EditableText() = default;

    virtual const std::string& editableText() const = 0;
    virtual View& editingView() = 0;

    // The selection as a range (empty: just the caret).
    TextRange selectedRange() const;
    void setSelectedRange(TextRange);
    std::size_t caretOffset() const { return m_caret; }
    std::size_t selectionAnchor() const { return m_anchor; }
    // Puts the anchor and the caret (the moving end) where asked, clamped to the text.
    void setSelection(std::size_t anchor, std::size_t caret);
    bool hasSelection() const { return m_anchor != m_caret; }
    std::string selectedText() const;
    void selectAll();

    // Typing replaces the selection; returns whether the delegate let it.
    bool replaceSelection(const std::string&);
    void deleteBackwardAtCaret();
    void deleteForwardAtCaret();
    void moveCaret(CaretMove, Selecting = Selecting::No);
    void copySelection() const;
    void cutSelection();
    void paste();

    // Input-method composition: shown at the caret (underlined) until committed by
    // replaceSelection or cleared with an empty string. cursor is a byte offset in it.
    const std::string& markedText() const { return m_markedText; }
    std::size_t markedCursor() const { return m_markedCursor; }
    void setMarkedText(std::string, std::size_t cursor);

    // The desktop editing keys; returns whether the key was used. Up and Down are left
    // to the window in a one-line text (they scroll the list around it).
    bool handleEditingKey(Key, unsigned modifiers);

    // Where the caret is drawn, in the view's bounds coordinates (the input method puts
    // its candidate window there).
    virtual Rect caretRect() const = 0;

protected:
    // Replaces a range of the text after asking the delegate; returns whether it did.
    virtual bool replaceTextRange(TextRange, const std::string&) = 0;
    // The offset on the line above (-1) or below (+1) at the caret's x; one-line texts
    // go to the start or the end.
    virtual std::size_t offsetOnAdjacentLine(std::size_t offset, int direction) const;
    virtual bool isMultiline() const { return false; }
    // Start and end of the line that holds an offset.
    virtual std::size_t lineStart(std::size_t) const { return 0; }
    virtual std::size_t lineEnd(std::size_t) const { return editableText().size(); }
    // Called after the caret, the selection or the marked text changed (redraw).
    virtual void selectionDidChange() = 0;
    // After the text was replaced in code: the caret goes to the end.
    void resetSelectionToEnd();

private:
    std::size_t m_anchor { 0 };
    std::size_t m_caret { 0 };
    std::string m_markedText;
    std::size_t m_markedCursor { 0 };
};

} // namespace platform::ui
