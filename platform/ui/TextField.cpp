/*
 * Implements a one-line editable text control that keeps its text, placeholder, style and optional
 * side views, and draws itself. Editing starts and stops through the first-responder callbacks.
 * Keyboard input enters through insertText and deleteBackward, and the EditableText hook
 * replaceTextRange lands in replaceRange, which asks the delegate and sends editing-changed. In
 * secure mode the drawn string has one bullet per UTF-8 character, so displayOffset and
 * textOffsetForDisplayOffset translate caret and selection offsets between the text and what is
 * drawn. While editing, the text is drawn from editingTextOrigin, which shifts it left so the
 * caret stays inside the text area.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/GraphicsContext.h"

#include <cctype>

namespace platform::ui {

namespace {
// Padding on both sides of the text area, and between the field's edges and its side views.
constexpr double kSideInset = 7;
} // namespace

TextField::TextField(Rect frame)
    : Control(frame)
{
}

void TextField::setText(std::string text)
{
    // Unchanged text returns early, so setting the same text keeps the current selection.
    if (text == m_text)
        return;
    m_text = std::move(text);
    resetSelectionToEnd();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(Color color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setBackground(Image::Pointer image)
{
    m_background = std::move(image);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secureTextEntry = secure;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // The old view is detached before it is replaced. Passing null just removes it.
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView)
        addSubview(m_leftView);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    if (m_rightView)
        addSubview(m_rightView);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    m_rightViewMode = mode;
    setNeedsLayout();
}

// WhileEditing and UnlessEditing depend on m_editing, so callers must lay out again when editing
// starts or stops. A value outside the enum gives false.
bool TextField::sideViewVisible(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    }
    return false;
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
    if (m_leftView) {
        m_leftView->setHidden(!sideViewVisible(m_leftViewMode));
        const Size s = m_leftView->frame().size;
        // Side views keep their own size and are only moved: inset from the edge and centred
        // vertically. With a height-31 field at y 0 and a 16-high view, y is 15.5 − 8 = 7.5.
        m_leftView->setFrame({ b.x() + kSideInset, b.midY() - s.height / 2, s.width, s.height });
    }
    if (m_rightView) {
        m_rightView->setHidden(!sideViewVisible(m_rightViewMode));
        const Size s = m_rightView->frame().size;
        m_rightView->setFrame({ b.maxX() - kSideInset - s.width, b.midY() - s.height / 2, s.width, s.height });
    }
}

Rect TextField::textRect() const
{
    // For example, a 200-wide field with a visible 20-wide left view gives x = 7 + 24 = 31 and
    // width 186 − 24 = 162. The width is clamped at 0.
    Rect r = bounds().insetBy(kSideInset, 0);
    if (m_leftView && sideViewVisible(m_leftViewMode)) {
        const double w = m_leftView->frame().width() + 4;
        r = { r.x() + w, r.y(), std::max(0.0, r.width() - w), r.height() };
    }
    if (m_rightView && sideViewVisible(m_rightViewMode))
        r.size.width = std::max(0.0, r.width() - m_rightView->frame().width() - 4);
    return r;
}

std::string TextField::displayText() const
{
    if (!m_secureTextEntry)
        return m_text;
    std::string bullets;
    // Each byte that is not a UTF-8 continuation byte starts a character, so "ab" gives two
    // bullets and "é" gives one.
    for (unsigned char c : m_text)
        if ((c & 0xC0) != 0x80)
            bullets += "\u2022";
    return bullets;
}

std::string TextField::accessibilityLabel() const
{
    // An explicitly set label wins. Otherwise the placeholder is used while the text is empty, and
    // the drawn text after that, so bullets in secure mode.
    if (!View::accessibilityLabel().empty())
        return View::accessibilityLabel();
    return m_text.empty() ? m_placeholder : displayText();
}

bool TextField::beginTracking(const Touch& touch)
{
    // While editing, a press puts the caret under the pointer (Shift is not seen here:
    // a drag selects instead).
    if (m_editing) {
        // The caret moves only while already editing. The tap that starts editing leaves the caret
        // where didBecomeFirstResponder put it.
        const std::size_t offset = offsetAtPoint(touch.locationInView(this));
        setSelection(offset, offset);
    }
    return true;
}

bool TextField::continueTracking(const Touch& touch)
{
    if (m_editing)
        setSelection(selectionAnchor(), offsetAtPoint(touch.locationInView(this)));
    return true;
}

void TextField::endTracking(const Touch& touch)
{
    // Editing starts only when the touch is released inside the field.
    if (touchInside() && !m_editing)
        becomeFirstResponder();
    (void)touch;
}

std::size_t TextField::displayOffset(std::size_t textOffset) const
{
    if (!m_secureTextEntry)
        return textOffset;
    // Counts the characters in the first textOffset bytes and scales by the bullet's byte length
    // b. For example, offset 3 in "aé" covers two characters and maps to 2b.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < textOffset && i < m_text.size(); ++i)
        if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80)
            ++characters;
    return characters * std::string("\u2022").size();
}

std::size_t TextField::textOffsetForDisplayOffset(std::size_t offset) const
{
    if (!m_secureTextEntry)
        return offset;
    // Division rounds down to whole bullets, then the loop steps that many character boundaries.
    // The result is clamped at the end of the text.
    std::size_t characters = offset / std::string("\u2022").size();
    std::size_t i = 0;
    while (characters > 0 && i < m_text.size()) {
        i = nextCharacterBoundary(m_text, i);
        --characters;
    }
    return i;
}

std::string TextField::composedDisplayText() const
{
    std::string shown = displayText();
    // Marked text is spliced into the drawn string at the selection start, taken as a display
    // offset.
    if (!markedText().empty())
        shown.insert(displayOffset(selectedRange().location), markedText());
    return shown;
}

double TextField::editingTextOrigin() const
{
    const Rect r = textRect();
    const std::string shown = composedDisplayText();
    const double width = GraphicsContext::measureText(shown, m_font).width;
    double x = r.x();
    if (m_textAlignment == TextAlignment::Center)
        x += std::max(0.0, (r.width() - width) / 2);
    else if (m_textAlignment == TextAlignment::Right)
        x += std::max(0.0, r.width() - width);
    // A text longer than the field scrolls so the caret stays in view.
    const std::size_t caret = markedText().empty() ? displayOffset(caretOffset()) : displayOffset(selectedRange().location) + markedCursor();
    const double caretX = GraphicsContext::caretRect(shown, m_font, caret).x();
    // The text only ever shifts left. For example, with r.maxX() 193 and caretX 250, x becomes 191
    // − 250 = −59, putting the caret 2 points inside the right edge.
    if (x + caretX > r.maxX() - 2)
        x = r.maxX() - 2 - caretX;
    return x;
}

std::size_t TextField::offsetAtPoint(Point p) const
{
    const Rect r = textRect();
    // The point is made relative to the drawn origin. The lookup uses displayText, without marked
    // text, and the result is mapped back to a text offset.
    const std::size_t shown = GraphicsContext::offsetAtPoint(displayText(), m_font, { p.x - editingTextOrigin(), p.y - r.y() });
    return textOffsetForDisplayOffset(shown);
}

Rect TextField::caretRect() const
{
    const Rect r = textRect();
    const std::string shown = composedDisplayText();
    const std::size_t caret = markedText().empty() ? displayOffset(caretOffset()) : displayOffset(selectedRange().location) + markedCursor();
    const Rect c = GraphicsContext::caretRect(shown, m_font, caret);
    // The caret is clamped 1 point inside the right edge of the text area; it is 2 wide and
    // centred vertically.
    const double x = std::min(r.maxX() - 1, editingTextOrigin() + c.x());
    return { x, r.midY() - c.height() / 2, 2, c.height() };
}

bool TextField::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    // With no delegate the field always resigns.
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder()
{
    m_editing = true;
    // The text is cleared directly, with no delegate check and no editing-changed event.
    if (m_clearsOnBeginEditing)
        m_text.clear();
    resetSelectionToEnd();
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    // Layout is needed again because side-view visibility depends on m_editing.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::didResignFirstResponder()
{
    m_editing = false;
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::replaceRange(TextRange range, const std::string& replacement)
{
    // A start past the end is rejected, and the length is clamped to what remains. For example,
    // "abc" with {1,10} becomes {1,2}.
    if (range.location > m_text.size())
        return false;
    range.length = std::min(range.length, m_text.size() - range.location);
    // The delegate sees the clamped range. A refusal leaves the text and the selection untouched.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    m_text.replace(range.location, range.length, replacement);
    // Keep the caret inside the text when the change came from elsewhere than the caret.
    setSelection(std::min(selectionAnchor(), m_text.size()), std::min(caretOffset(), m_text.size()));
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::insertText(const std::string& typed)
{
    std::string text = typed;
    const std::size_t at = selectedRange().location;
    const bool atStart = at == 0;
    // The check of whether the previous byte is whitespace runs only when at is not 0, since ||
    // stops at atStart.
    const bool atWordStart = atStart || std::isspace(static_cast<unsigned char>(m_text[at - 1]));
    // Only the first byte is changed. Sentences mode capitalizes only at the very start of the
    // text. In Words mode, typing "t" after a space gives "T".
    if (!text.empty() && std::islower(static_cast<unsigned char>(text[0]))) {
        const bool capitalize = m_autocapitalizationType == TextAutocapitalizationType::AllCharacters
            || (m_autocapitalizationType == TextAutocapitalizationType::Words && atWordStart)
            || (m_autocapitalizationType == TextAutocapitalizationType::Sentences && atStart);
        if (capitalize)
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    replaceSelection(text);
}

void TextField::deleteBackward() { deleteBackwardAtCaret(); }

void TextField::returnKey()
{
    auto delegate = m_delegate.lock();
    // A delegate can veto the action. Without a delegate it is always sent.
    if (delegate && !delegate->textFieldShouldReturn(*this))
        return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear()
{
    // The delegate is asked even when the text is already empty. Empty text then returns without
    // sending an event.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    if (m_text.empty())
        return;
    m_text.clear();
    resetSelectionToEnd();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

Size TextField::sizeThatFits(Size) const
{
    const Size text = GraphicsContext::measureText(m_text.empty() ? m_placeholder : m_text, m_font);
    // Width is the text plus both insets, and height is at least 31. Text measuring 80×21 gives
    // 94×31, since 21 + 8 = 29 is less than 31.
    return { text.width + 2 * kSideInset, std::max(31.0, text.height + 8) };
}

void TextField::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    // A background image overrides the border style. None draws nothing.
    if (m_background) {
        g.drawImage(*m_background, b);
    } else if (m_borderStyle == TextBorderStyle::RoundedRect) {
        g.fillRoundedRect(b, 6, Color::whiteColor());
        g.strokeRoundedRect(b, 6, Color::white(0.75), 1);
    } else if (m_borderStyle == TextBorderStyle::Line || m_borderStyle == TextBorderStyle::Bezel) {
        g.strokeRect(b, Color::darkGrey(), 1);
    }
    const Rect r = textRect();
    if (!m_editing) {
        if (m_text.empty())
            g.drawText(m_placeholder, m_font, Color::white(0.7), r, m_textAlignment);
        else
            g.drawText(displayText(), m_font, m_textColor, r, m_textAlignment);
        return;
    }
    const std::string shown = composedDisplayText();
    // The placeholder shows while the composed text is empty, and drawing goes on so the caret
    // still appears.
    if (shown.empty())
        g.drawText(m_placeholder, m_font, Color::white(0.7), r, m_textAlignment);
    // While editing the text is laid out on one line from its origin and clipped to the
    // text area, so it can scroll under the caret.
    const double x = editingTextOrigin();
    const Size size = GraphicsContext::measureText(shown, m_font);
    const double top = r.midY() - size.height / 2;
    cairo_t* cr = g.cairo();
    // The clip keeps text scrolled by editingTextOrigin inside the text area. It must be paired
    // with the restore below.
    cairo_save(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
    const TextRange selection = selectedRange();
    // The selection highlight is skipped while composing. Its offsets are converted to drawn
    // offsets and shifted by the text origin and top.
    if (selection.length > 0 && markedText().empty())
        for (const Rect& s : GraphicsContext::selectionRects(shown, m_font, displayOffset(selection.location), displayOffset(selection.location + selection.length)))
            g.fillRect(s.offsetBy(x, top), tintColor().withAlpha(0.3));
    if (!shown.empty())
        g.drawText(shown, m_font, m_textColor, { x, r.y(), size.width + 4, r.height() }, TextAlignment::Left, 1, LineBreakMode::Clip);
    if (!markedText().empty()) {
        // The input method's preedit text is underlined where it will go.
        const std::size_t start = displayOffset(selection.location);
        // The marked text's byte length is added to a display offset directly, and a 1-point
        // underline is drawn at the bottom of each rect.
        for (const Rect& s : GraphicsContext::selectionRects(shown, m_font, start, start + markedText().size()))
            g.fillRect({ x + s.x(), top + s.maxY() - 1, s.width(), 1 }, m_textColor);
    }
    cairo_restore(cr);
    // The caret is drawn after the restore, so the clip does not cut it.
    if (selection.length == 0 || !markedText().empty())
        g.fillRect(caretRect(), tintColor());
}

void TextField::describeAccessibility(AccessibilityDescription& d) const
{
    Control::describeAccessibility(d);
    d.role = m_secureTextEntry ? AccessibilityRole::PasswordText : AccessibilityRole::Entry;
    // The name says what to type; the text is the value, read as text.
    d.name = View::accessibilityLabel().empty() ? m_placeholder : View::accessibilityLabel();
    d.set(AccessibilityStateEditable, enabled());
    AccessibilityDescription::Text text;
    if (m_secureTextEntry) {
        text.text = displayText();
        // In secure mode the caret and both selection ends all sit at the byte length of the
        // bullet string.
        text.caret = text.selectionStart = text.selectionEnd = text.text.size();
    } else {
        text.text = m_text;
        const TextRange selection = selectedRange();
        text.caret = caretOffset();
        text.selectionStart = selection.location;
        text.selectionEnd = selection.location + selection.length;
    }
    d.text = std::move(text);
    d.action = "activate";
    // Children are marked hidden in the description.
    d.childrenHidden = true;
}

} // namespace platform::ui
