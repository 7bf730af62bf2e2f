/*
 * Implements a multi-line editable view on top of EditableText: taps give it focus, touches set or
 * drag the selection, and every text change goes through replace, which lets the delegate veto it
 * and then notifies it. Hit-testing, caret and line geometry all lay out the text with
 * GraphicsContext inside textArea, so they match the drawn lines. Marked (composing) text is never
 * stored in m_text; composedText splices it in only for drawing and caret placement.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

TextView::TextView(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::whiteColor());
}

// setText bypasses the delegate, so neither shouldChangeTextInRange nor textViewDidChange is
// called, and the selection moves to the end of the new text.
void TextView::setText(std::string text)
{
    m_text = std::move(text);
    resetSelectionToEnd();
    setNeedsDisplay();
}

void TextView::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextView::setTextColor(Color color)
{
    m_textColor = color;
    setNeedsDisplay();
}

std::string TextView::accessibilityLabel() const
{
    const std::string own = View::accessibilityLabel();
    return own.empty() ? m_text : own;
}

bool TextView::replace(TextRange range, const std::string& replacement)
{
    // A location past the end is refused, but a length running past the end is cut: text "hello"
    // with range {3, 10} becomes {3, 2}.
    if (range.location > m_text.size())
        return false;
    range.length = std::min(range.length, m_text.size() - range.location);
    // The delegate sees the clamped range before anything changes, so a veto leaves text and
    // selection untouched.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, replacement))
        return false;
    m_text.replace(range.location, range.length, replacement);
    // Anchor and caret are clamped to the new length, so deleting the tail cannot leave them
    // beyond the text.
    setSelection(std::min(selectionAnchor(), m_text.size()), std::min(caretOffset(), m_text.size()));
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChange(*this);
    return true;
}

void TextView::insertText(const std::string& text) { replaceSelection(text); }

void TextView::deleteBackward() { deleteBackwardAtCaret(); }

Rect TextView::textArea() const { return bounds().insetBy(8, 8); }

// With "ab", the selection at 1 and marked text "x", this gives "axb".
std::string TextView::composedText() const
{
    std::string shown = m_text;
    if (!markedText().empty())
        shown.insert(selectedRange().location, markedText());
    return shown;
}

std::size_t TextView::offsetAtPoint(Point p) const
{
    const Rect area = textArea();
    // The point is made relative to textArea first, because layout starts at its origin.
    std::size_t offset = GraphicsContext::offsetAtPoint(m_text, m_font, { p.x - area.x(), p.y - area.y() }, area.width());
    // Past the end of a line the caret stays before its line break.
    if (offset > 0 && offset <= m_text.size() && m_text[offset - 1] == '\n' && p.x - area.x() > 0) {
        // The caret for that offset begins the next line; if it sits below the point, the hit came
        // from the line above and steps back one byte.
        const Rect before = GraphicsContext::caretRect(m_text, m_font, offset, area.width());
        if (before.y() > p.y - area.y())
            --offset;
    }
    return offset;
}

std::size_t TextView::offsetOnAdjacentLine(std::size_t offset, int direction) const
{
    const double width = textArea().width();
    const Rect caret = GraphicsContext::caretRect(m_text, m_font, offset, width);
    // Probes half a line height above the caret's top or below its bottom, at the caret's x. Above
    // the first line the result is 0, and below the laid-out text it is the end.
    const double y = direction < 0 ? caret.y() - caret.height() / 2 : caret.maxY() + caret.height() / 2;
    if (y < 0)
        return 0;
    if (y > GraphicsContext::measureText(m_text, m_font, width, 0, LineBreakMode::WordWrap).height)
        return m_text.size();
    return offsetAtPoint({ textArea().x() + caret.x(), textArea().y() + y });
}

std::size_t TextView::lineStart(std::size_t offset) const
{
    const Rect caret = GraphicsContext::caretRect(m_text, m_font, offset, textArea().width());
    // Hit-tests just left of the text area at the middle of the caret's line, which gives that
    // line's first offset.
    return offsetAtPoint({ textArea().x() - 1, textArea().y() + caret.midY() });
}

std::size_t TextView::lineEnd(std::size_t offset) const
{
    const Rect caret = GraphicsContext::caretRect(m_text, m_font, offset, textArea().width());
    // Hit-tests far to the right on the caret's line; the newline rule in offsetAtPoint keeps the
    // result before the line break.
    return offsetAtPoint({ textArea().maxX() + 1000, textArea().y() + caret.midY() });
}

Rect TextView::caretRect() const
{
    const Rect area = textArea();
    // While composing, the caret lies inside the marked text: the selection start plus the cursor
    // within it, measured in composedText.
    const std::size_t caret = markedText().empty() ? caretOffset() : selectedRange().location + markedCursor();
    const Rect c = GraphicsContext::caretRect(composedText(), m_font, caret, area.width());
    return { area.x() + c.x(), area.y() + c.y(), 2, c.height() };
}

void TextView::touchesBegan(const Touch& touch)
{
    // Only a focused view moves the caret. The first tap on an unfocused view just gives it focus
    // in touchesEnded and leaves the selection as it was.
    if (isFirstResponder()) {
        const std::size_t offset = offsetAtPoint(touch.locationInView(this));
        setSelection(offset, offset);
    }
}

void TextView::touchesMoved(const Touch& touch)
{
    if (isFirstResponder())
        setSelection(selectionAnchor(), offsetAtPoint(touch.locationInView(this)));
}

bool TextView::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    return !delegate || delegate->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder()
{
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder()
{
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidEndEditing(*this);
}

void TextView::touchesEnded(const Touch&)
{
    if (!m_editable || isFirstResponder())
        return;
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textViewShouldBeginEditing(*this))
        return;
    becomeFirstResponder();
}

void TextView::draw(GraphicsContext& g, Rect) const
{
    const Rect b = textArea();
    const std::string shown = composedText();
    const bool editing = isFirstResponder();
    const TextRange selection = selectedRange();
    // The selection is shaded in tint at 30% alpha behind the text, only while editing and not
    // composing.
    if (editing && selection.length > 0 && markedText().empty())
        for (const Rect& s : GraphicsContext::selectionRects(shown, m_font, selection.location, selection.location + selection.length, b.width()))
            g.fillRect(s.offsetBy(b.x(), b.y()), tintColor().withAlpha(0.3));
    // Laid out from the top, so caret and selection geometry match the drawn lines.
    const Size size = GraphicsContext::measureText(shown, m_font, b.width(), 0, LineBreakMode::WordWrap);
    g.drawText(shown, m_font, m_textColor, { b.x(), b.y(), b.width(), size.height }, TextAlignment::Left, 0, LineBreakMode::WordWrap);
    if (!editing)
        return;
    if (!markedText().empty())
        for (const Rect& s : GraphicsContext::selectionRects(shown, m_font, selection.location, selection.location + markedText().size(), b.width()))
            g.fillRect({ b.x() + s.x(), b.y() + s.maxY() - 1, s.width(), 1 }, m_textColor);
    if (selection.length == 0 || !markedText().empty())
        g.fillRect(caretRect(), tintColor());
}

void TextView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::Entry;
    // Only the label set on the view is used, without the text fallback, because the text itself
    // goes in d.text.
    d.name = View::accessibilityLabel();
    d.set(AccessibilityStateEditable, m_editable);
    d.set(AccessibilityStateMultiLine);
    const TextRange selection = selectedRange();
    d.text = AccessibilityDescription::Text { editableText(), caretOffset(), selection.location, selection.location + selection.length };
    if (m_editable)
        d.action = "activate";
    d.childrenHidden = true;
}

} // namespace platform::ui
