#include "platform/ui/TextView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

TextView::TextView(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::whiteColor());
}

void TextView::setText(std::string text)
{
    m_text = std::move(text);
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
    if (range.location > m_text.size())
        return false;
    range.length = std::min(range.length, m_text.size() - range.location);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, replacement))
        return false;
    m_text.replace(range.location, range.length, replacement);
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChange(*this);
    return true;
}

void TextView::insertText(const std::string& text) { replace({ m_text.size(), 0 }, text); }

void TextView::deleteBackward()
{
    if (m_text.empty())
        return;
    std::size_t n = 1;
    while (n < m_text.size() && (static_cast<unsigned char>(m_text[m_text.size() - n]) & 0xC0) == 0x80)
        ++n;
    replace({ m_text.size() - n, n }, "");
}

bool TextView::canResignFirstResponder() const
{
    auto delegate = m_delegate.lock();
    return !delegate || delegate->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder()
{
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder()
{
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
    const Rect b = bounds().insetBy(8, 8);
    const Size size = GraphicsContext::measureText(m_text, m_font, b.width(), 0, LineBreakMode::WordWrap);
    g.drawText(m_text, m_font, m_textColor, { b.x(), b.y(), b.width(), std::min(size.height, b.height()) }, TextAlignment::Left, 0, LineBreakMode::WordWrap);
}

} // namespace platform::ui
