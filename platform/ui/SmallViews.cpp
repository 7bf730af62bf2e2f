// The small display views: progress bar, spinner, page dots and number badge.
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NumberBadgeView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"

#include <cmath>

namespace platform::ui {

// An empty frame becomes 150 by 9 points at the same origin.
ProgressView::ProgressView(Rect frame)
    : View(frame.isEmpty() ? Rect { frame.origin, { 150, 9 } } : frame)
{
}

void ProgressView::setProgress(double progress, bool)
{
    // Out-of-range input is pinned to 0..1. An equal value returns without a redraw.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    g.fillRoundedRect(b, b.height() / 2, m_trackTint);
    // At zero nothing is filled over the track.
    if (m_progress > 0)
        g.fillRoundedRect({ 0, 0, b.width() * m_progress, b.height() }, b.height() / 2, m_progressTint);
}

// WhiteLarge is a 37-point square and the other styles 20 points; Gray draws grey spokes and the
// others white.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect { 0, 0, style == ActivityIndicatorViewStyle::WhiteLarge ? 37.0 : 20.0, style == ActivityIndicatorViewStyle::WhiteLarge ? 37.0 : 20.0 })
    , m_style(style)
    , m_color(style == ActivityIndicatorViewStyle::Gray ? Color::grey() : Color::whiteColor())
{
    // The spinner stays hidden until startAnimating and never takes touches.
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
    // It hides only when hidesWhenStopped is set; otherwise it stays visible after stopping.
    if (m_hidesWhenStopped)
        setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Turning this on while stopped hides the view at once. Turning it off does not show the view
    // again.
    if (hides && !m_animating)
        setHidden(true);
}

void ActivityIndicatorView::draw(GraphicsContext& g, Rect) const
{
    // Twelve spokes fading around the circle, as the platform's spinner.
    const Rect b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        // Spokes sit 30 degrees apart, and alpha rises from 0.25 of the colour's alpha for spoke 0
        // to the full alpha for spoke 11.
        const double angle = i * M_PI / 6;
        const Point inner { b.midX() + std::cos(angle) * r * 0.45, b.midY() + std::sin(angle) * r * 0.45 };
        const Point outer { b.midX() + std::cos(angle) * r * 0.95, b.midY() + std::sin(angle) * r * 0.95 };
        g.drawLine(inner, outer, m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * i / 11.0)), r * 0.18);
    }
}

PageControl::PageControl(Rect frame)
    : Control(frame)
{
}

void PageControl::setNumberOfPages(int pages)
{
    // Negative counts become 0, and the current page is pulled into 0..pages-1, or 0 when there
    // are no pages.
    m_numberOfPages = std::max(0, pages);
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    setNeedsDisplay();
}

void PageControl::endTracking(const Touch& touch)
{
    if (!touchInside())
        return;
    const int old = m_currentPage;
    // A lift on the right half moves forward one page and one on the left half moves back one. At
    // either end the clamp keeps the page unchanged, so no event is sent: with 3 pages on page 2,
    // a right tap asks for 3, gets 2, and does nothing.
    setCurrentPage(touch.locationInView(this).x >= bounds().midX() ? m_currentPage + 1 : m_currentPage - 1);
    if (m_currentPage != old)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::draw(GraphicsContext& g, Rect) const
{
    // Nothing is drawn with no pages, or with one page when hidesForSinglePage is set.
    if (m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1))
        return;
    const Rect b = bounds();
    constexpr double dot = 7;
    constexpr double gap = 9;
    // The dots are centred as one row; for 3 pages the row is 3 * 7 + 2 * 9 = 39 points wide.
    const double width = m_numberOfPages * dot + (m_numberOfPages - 1) * gap;
    double x = b.midX() - width / 2;
    for (int i = 0; i < m_numberOfPages; ++i, x += dot + gap)
        g.fillEllipse({ x, b.midY() - dot / 2, dot, dot }, i == m_currentPage ? Color::whiteColor() : Color::white(1, 0.35));
}

NumberBadgeView::NumberBadgeView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

// The badge is hidden only when hideWhenZero is set and the value is 0.
void NumberBadgeView::updateHidden() { setHidden(m_hideWhenZero && m_value == 0); }

void NumberBadgeView::setValue(unsigned value)
{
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
    // A label set on the view wins; without one, the number itself is read.
    return own.empty() ? std::to_string(m_value) : own;
}

Size NumberBadgeView::badgeSize() const
{
    const Size text = GraphicsContext::measureText(std::to_string(m_value), m_font);
    const double height = text.height + 6;
    // Height is the text height plus 6; the width is the text width plus 12, but never less than
    // the height, so short numbers give a circle.
    return { std::max(height, text.width + 12), height };
}

void NumberBadgeView::draw(GraphicsContext& g, Rect) const
{
    const Size size = badgeSize();
    const Rect b = bounds();
    const Rect badge { b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height };
    g.fillRoundedRect(badge, size.height / 2, m_fillColor);
    g.strokeRoundedRect(badge, size.height / 2, m_strokeColor, 2);
    g.drawText(std::to_string(m_value), m_font, m_textColor, badge, TextAlignment::Center);
}

} // namespace platform::ui
