/*
 * Draws a spinner and reports it as a busy progress bar. Starting shows the view, and stopping
 * hides it only while hidesWhenStopped is set; each change asks for a redraw. The large style is
 * 37 points square and the others are 20. Gray draws grey spokes and the others white.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/GraphicsContext.h"

#include <cmath>

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect { 0, 0, style == ActivityIndicatorViewStyle::WhiteLarge ? 37.0 : 20.0, style == ActivityIndicatorViewStyle::WhiteLarge ? 37.0 : 20.0 })
    , m_style(style)
    , m_color(style == ActivityIndicatorViewStyle::Gray ? Color::grey() : Color::whiteColor())
{
    // Starts hidden and ignoring touches, matching a stopped spinner with hidesWhenStopped
    // defaulting to true.
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Turning the flag off does not unhide a stopped spinner; only startAnimating shows it.
    if (hides && !m_animating)
        setHidden(true);
}

void ActivityIndicatorView::draw(GraphicsContext& g, Rect) const
{
    // Twelve spokes fading around the circle, as the platform's spinner.
    const Rect b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        // Spokes are 30 degrees apart. Spoke i's alpha is scaled by 0.25 + 0.75·i/11, so spoke 0
        // is a quarter as opaque as spoke 11.
        const double angle = i * M_PI / 6;
        const Point inner { b.midX() + std::cos(angle) * r * 0.45, b.midY() + std::sin(angle) * r * 0.45 };
        const Point outer { b.midX() + std::cos(angle) * r * 0.95, b.midY() + std::sin(angle) * r * 0.95 };
        g.drawLine(inner, outer, m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * i / 11.0)), r * 0.18);
    }
}

void ActivityIndicatorView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ProgressBar;
    d.set(AccessibilityStateBusy, m_animating);
}

} // namespace platform::ui
