/*
 * Lays out and draws a bar of BarButtonItems. setItems swaps in the items and adds the views of
 * those that have one. layoutSubviews places those views left to right, with fixed and flexible
 * spaces between them, and draw paints the background. Colour and background image start from the
 * shared Appearance settings.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

Toolbar::Toolbar(Rect frame)
    : View(frame)
{
    m_backgroundImage = Appearance::shared().toolbar.backgroundImage;
    m_tintColor = Appearance::shared().toolbar.tintColor;
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    // Views added by the previous setItems are detached first, so replaced items leave no old
    // subviews.
    for (const auto& view : m_itemViews)
        view->removeFromSuperview();
    m_itemViews.clear();
    m_items = std::move(items);
    for (const auto& item : m_items)
        if (auto view = item->view()) {
            m_itemViews.push_back(view);
            addSubview(view);
        }
    setNeedsLayout();
    setNeedsDisplay();
}

void Toolbar::layoutSubviews()
{
    const Rect b = bounds();
    constexpr double margin = 6;
    double fixed = 0;
    int flexible = 0;
    for (const auto& item : m_items) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace)
            ++flexible;
        else if (item->systemItem() == BarButtonSystemItem::FixedSpace)
            fixed += item->width();
        else if (auto view = item->view())
            fixed += view->frame().width() + margin;
    }
    // Each view counts its width plus a 6-point margin, and one more margin is kept at the start.
    // For example, a width of 320 with two 60-point views and one flexible space gives fixed 132
    // and room 182, which places the views at x 6 and 254.
    const double room = std::max(0.0, b.width() - margin - fixed);
    // Without flexible spaces the items are centred as a group.
    double x = flexible ? margin : margin + room / 2;
    const double flexibleWidth = flexible ? room / flexible : 0;
    for (const auto& item : m_items) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flexibleWidth;
        } else if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            x += item->width();
        } else if (auto view = item->view()) {
            const Size s = view->frame().size;
            view->setFrame({ x, b.midY() - s.height / 2, s.width, s.height });
            x += s.width + margin;
        }
    }
}

void Toolbar::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    if (m_backgroundImage) {
        g.drawImage(*m_backgroundImage, b);
        return;
    }
    // Without a background image, the bar is filled with the tint or else a colour chosen by bar
    // style, and gets a 1-point dark line along its top.
    g.fillRect(b, m_tintColor.value_or(m_barStyle == BarStyle::Default ? Color::rgba(0.43, 0.52, 0.64) : Color::white(0.12)));
    g.fillRect({ 0, 0, b.width(), 1 }, Color::black().withAlpha(0.4));
}

void Toolbar::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ToolBar;
}

} // namespace platform::ui
