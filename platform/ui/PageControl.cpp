/*
 * Keeps the current page within 0..pages-1, or 0 when there are no pages, and draws one dot per
 * page centred in the bounds, the current one opaque. A tap that ends inside the control moves one
 * page toward the tapped half. Value-changed is sent only if the page really moved.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

PageControl::PageControl(Rect frame)
    : Control(frame)
{
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // Shrinking the count pulls the current page back in range: on page 4 of 5, setting 3 pages
    // moves to page 2.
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
    // At either end, the clamp in setCurrentPage leaves the page unchanged, so no event is sent.
    setCurrentPage(touch.locationInView(this).x >= bounds().midX() ? m_currentPage + 1 : m_currentPage - 1);
    if (m_currentPage != old)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::draw(GraphicsContext& g, Rect) const
{
    if (m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1))
        return;
    const Rect b = bounds();
    constexpr double dot = 7;
    constexpr double gap = 9;
    // Example: 3 pages take 3*7 + 2*9 = 39 points, so the first dot starts 19.5 points left of the
    // centre.
    const double width = m_numberOfPages * dot + (m_numberOfPages - 1) * gap;
    double x = b.midX() - width / 2;
    for (int i = 0; i < m_numberOfPages; ++i, x += dot + gap)
        g.fillEllipse({ x, b.midY() - dot / 2, dot, dot }, i == m_currentPage ? Color::whiteColor() : Color::white(1, 0.35));
}

} // namespace platform::ui
