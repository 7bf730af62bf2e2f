/*
 * A text view that keeps its text and style and redraws from them. Each setter stores its value
 * and calls setNeedsDisplay, and the work happens in draw and sizeThatFits, which measure or draw
 * the same text, font and line settings through GraphicsContext. draw may shrink the font until a
 * single line fits, then picks the highlighted or normal colour and dims it when disabled. It then
 * paints an optional shadow copy before the text itself. Accessibility reports the text when no
 * label of its own has been set.
 */
#include "platform/ui/Label.h"

namespace platform::ui {

Label::Label(Rect frame)
    : View(frame)
{
    // Labels take no touches by default; a caller may turn interaction back on afterwards.
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    // Only text, colour and highlight compare first and skip the redraw for an equal value; the
    // other setters always mark the view for display.
    if (text == m_text)
        return;
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color)
{
    m_highlightedTextColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> color)
{
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

std::string Label::accessibilityLabel() const
{
    const std::string own = View::accessibilityLabel();
    // A label set on the view wins; an empty one falls back to the shown text, so an empty label
    // with no text of its own reports an empty string.
    return own.empty() ? m_text : own;
}

Size Label::sizeThatFits(Size size) const
{
    // A single-line label does not use the offered width: it is measured with width 0 and Clip in
    // place of the offered width and its own break mode.
    const double maxWidth = m_numberOfLines == 1 ? 0 : size.width;
    return GraphicsContext::measureText(m_text, m_font, maxWidth, m_numberOfLines, m_numberOfLines == 1 ? LineBreakMode::Clip : m_lineBreakMode);
}

void Label::draw(GraphicsContext& g, Rect) const
{
    if (m_text.empty())
        return;
    Font font = m_font;
    // With a minimum of 0 and a 17-point font, the floor is 8.5, so the loop tries 16, 15 and so
    // on down to 9, then 8.5, and stops there even if the text still overflows.
    if (m_adjustsFontSizeToFitWidth && m_numberOfLines == 1) {
        // Shrink in steps until the line fits, down to the minimum size.
        const double floor = m_minimumFontSize > 0 ? m_minimumFontSize : font.pointSize() / 2;
        while (font.pointSize() > floor && GraphicsContext::measureText(m_text, font).width > bounds().width())
            font = font.fontWithSize(std::max(floor, font.pointSize() - 1));
    }
    // The highlight colour is used only when the label is highlighted and a highlight colour is
    // set; otherwise the normal text colour is used.
    Color color = m_highlighted && m_highlightedTextColor ? *m_highlightedTextColor : m_textColor;
    // A disabled label draws at 45% of its colour's alpha, so opaque black becomes alpha 0.45.
    if (!m_enabled)
        color = color.withAlpha(color.alpha * 0.45);
    const Rect b = bounds();
    // The shadow goes first so the text paints over it; an absent or clear shadow colour skips
    // this extra pass.
    if (m_shadowColor && !m_shadowColor->isClear())
        g.drawText(m_text, font, *m_shadowColor, b.offsetBy(m_shadowOffset.width, m_shadowOffset.height), m_textAlignment, m_numberOfLines, m_lineBreakMode);
    g.drawText(m_text, font, color, b, m_textAlignment, m_numberOfLines, m_lineBreakMode);
}

void Label::describeAccessibility(AccessibilityDescription& d) const
{
    // Role and enabled state follow the label's own flags, and the description's text is the shown
    // text.
    d.role = AccessibilityRole::Label;
    d.set(AccessibilityStateEnabled, m_enabled);
    d.text = AccessibilityDescription::Text { m_text, 0, 0, 0 };
}

} // namespace platform::ui
