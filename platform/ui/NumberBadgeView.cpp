/*
 * Draws a count as a pill-shaped badge centred in the view's bounds, and hides the view at zero
 * when asked. setValue and setHideWhenZero both go through updateHidden, and setValue also asks
 * for a redraw. Each draw calls badgeSize again, so a longer number widens the pill. Accessibility
 * uses the view's own label when one is set, otherwise the count's digits.
 */
#include "platform/ui/NumberBadgeView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

NumberBadgeView::NumberBadgeView(Rect frame)
    : View(frame)
{
    // The badge takes no touches itself.
    setUserInteractionEnabled(false);
}

void NumberBadgeView::updateHidden() { setHidden(m_hideWhenZero && m_value == 0); }

void NumberBadgeView::setValue(unsigned value)
{
    // An unchanged value skips both the hidden check and the redraw.
    if (value == m_value)
        return;
    m_value = value;
    updateHidden();
    setNeedsDisplay();
}

void NumberBadgeView::setHideWhenZero(bool hide)
{
    m_hideWhenZero = hide;
    updateHidden();
}

std::string NumberBadgeView::accessibilityLabel() const
{
    const std::string own = View::accessibilityLabel();
    return own.empty() ? std::to_string(m_value) : own;
}

Size NumberBadgeView::badgeSize() const
{
    const Size text = GraphicsContext::measureText(std::to_string(m_value), m_font);
    // The pill is 6 points taller than the text and at least 12 points wider. Example: text 20
    // wide and 14 high gives height 20 and width max(20, 32) = 32. Text narrower than its height
    // minus 6 gives a width equal to the height, which is a circle.
    const double height = text.height + 6;
    return { std::max(height, text.width + 12), height };
}

void NumberBadgeView::draw(GraphicsContext& g, Rect) const
{
    const Size size = badgeSize();
    const Rect b = bounds();
    const Rect badge { b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height };
    // A corner radius of half the height makes both ends semicircles.
    g.fillRoundedRect(badge, size.height / 2, m_fillColor);
    g.strokeRoundedRect(badge, size.height / 2, m_strokeColor, 2);
    g.drawText(std::to_string(m_value), m_font, m_textColor, badge, TextAlignment::Center);
}

void NumberBadgeView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::Label;
    d.text = AccessibilityDescription::Text { accessibilityLabel(), 0, 0, 0 };
}

} // namespace platform::ui
