#include "platform/ui/TextField.h"

#include "platform/ui/GraphicsContext.h"

#include <cctype>

namespace platform::ui {

namespace {
constexpr double kSideInset = 7;

// The byte length of the last UTF-8 character of a string.
std::size_t lastCharacterLength(const std::string& s)
{
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80)
        ++n;
    return std::min(n, s.size());
}
} // namespace

TextField::TextField(Rect frame)
    : Control(frame)
{
}

void TextField::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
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
    for (unsigned char c : m_text)
        if ((c & 0xC0) != 0x80)
            bullets += "\u2022";
    return bullets;
}

std::string TextField::accessibilityLabel() const
{
    if (!View::accessibilityLabel().empty())
        return View::accessibilityLabel();
    return m_text.empty() ? m_placeholder : displayText();
}

void TextField::endTracking(const Touch& touch)
{
    if (touchInside() && !m_editing)
        becomeFirstResponder();
    (void)touch;
}

bool TextField::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder()
{
    m_editing = true;
    if (m_clearsOnBeginEditing)
        m_text.clear();
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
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
    if (range.location > m_text.size())
        return false;
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    m_text.replace(range.location, range.length, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::insertText(const std::string& typed)
{
    std::string text = typed;
    const bool atWordStart = m_text.empty() || std::isspace(static_cast<unsigned char>(m_text.back()));
    if (!text.empty() && std::islower(static_cast<unsigned char>(text[0]))) {
        const bool capitalize = m_autocapitalizationType == TextAutocapitalizationType::AllCharacters
            || (m_autocapitalizationType == TextAutocapitalizationType::Words && atWordStart)
            || (m_autocapitalizationType == TextAutocapitalizationType::Sentences && m_text.empty());
        if (capitalize)
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    replaceRange({ m_text.size(), 0 }, text);
}

void TextField::deleteBackward()
{
    if (m_text.empty())
        return;
    const std::size_t n = lastCharacterLength(m_text);
    replaceRange({ m_text.size() - n, n }, "");
}

void TextField::returnKey()
{
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this))
        return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear()
{
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    if (m_text.empty())
        return;
    m_text.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

Size TextField::sizeThatFits(Size) const
{
    const Size text = GraphicsContext::measureText(m_text.empty() ? m_placeholder : m_text, m_font);
    return { text.width + 2 * kSideInset, std::max(31.0, text.height + 8) };
}

void TextField::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    if (m_background) {
        g.drawImage(*m_background, b);
    } else if (m_borderStyle == TextBorderStyle::RoundedRect) {
        g.fillRoundedRect(b, 6, Color::whiteColor());
        g.strokeRoundedRect(b, 6, Color::white(0.75), 1);
    } else if (m_borderStyle == TextBorderStyle::Line || m_borderStyle == TextBorderStyle::Bezel) {
        g.strokeRect(b, Color::darkGrey(), 1);
    }
    const Rect r = textRect();
    if (m_text.empty())
        g.drawText(m_placeholder, m_font, Color::white(0.7), r, m_textAlignment);
    else
        g.drawText(displayText(), m_font, m_textColor, r, m_textAlignment);
    if (m_editing) {
        // The caret, after the text.
        const Size size = GraphicsContext::measureText(displayText(), m_font);
        const double x = std::min(r.maxX() - 1, r.x() + size.width + 1);
        g.fillRect({ x, r.midY() - m_font.pointSize() * 0.6, 2, m_font.pointSize() * 1.2 }, tintColor());
    }
}

} // namespace platform::ui
