/*
 * Implements a tab bar and its tab buttons. setItems builds one TabBarButton per item. Each
 * button's touch-up-inside is wired to the bar's selection handler with that button's index, and
 * each item's change handler is wired to redraw its own button. The selected tab is known only
 * from the bar's m_selectedIndex. Buttons find it through selectedItem() and read the bar's
 * private images and tint as a friend class, so the bar draws its background and each button draws
 * the indicator, image, title and badge.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TabBarButton.h"

namespace platform::ui {

TabBar::TabBar(Rect frame)
    : View(frame)
{
    // These three values are copied from Appearance::shared() once, at construction. Later changes
    // to the shared appearance do not reach these fields; only the setters change them.
    const Appearance& appearance = Appearance::shared();
    m_backgroundImage = appearance.tabBar.backgroundImage;
    m_selectionIndicatorImage = appearance.tabBar.selectionIndicatorImage;
    m_tintColor = appearance.tabBar.tintColor;
}

// The unnamed animated flag is not used.
void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool)
{
    // Old items lose their change handler first, so items no longer shown stop redrawing buttons
    // that are being removed here.
    for (const auto& item : m_items)
        item->setChangeHandler({});
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    m_items = std::move(items);
    // Callbacks hold weak pointers because the bar owns its buttons, and the buttons own these
    // closures. A shared pointer here would form a cycle. After the bar is gone, a late tap does
    // nothing.
    std::weak_ptr<View> weak = weak_from_this();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto button = std::make_shared<TabBarButton>(m_items[i], *this);
        // The index is captured by value. It stays correct until the next setItems, which rebuilds
        // every button.
        const int index = static_cast<int>(i);
        button->addAction([weak, index](Control&) {
            auto bar = std::static_pointer_cast<TabBar>(weak.lock());
            if (bar && bar->m_selectionHandler)
                bar->m_selectionHandler(index);
        }, ControlEventTouchUpInside);
        std::weak_ptr<View> weakButton = button;
        // An item change redraws only that item's button. The weak capture keeps the item from
        // holding the button alive.
        m_items[i]->setChangeHandler([weakButton] {
            if (auto b = weakButton.lock())
                b->setNeedsDisplay();
        });
        m_buttons.push_back(button);
        addSubview(button);
    }
    // A selection past the new end becomes -1 (none). A smaller index is kept even if it now names
    // a different item.
    if (m_selectedIndex >= static_cast<int>(m_items.size()))
        m_selectedIndex = -1;
    setNeedsLayout();
    setNeedsDisplay();
}

void TabBar::setSelectedIndex(int index)
{
    // Only a change redraws. There is no range check; an out-of-range index makes selectedItem()
    // return null, so no tab draws as selected.
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    setNeedsDisplay();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const
{
    // Returns null both for -1 and for any index past the items.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(m_selectedIndex)];
}

std::shared_ptr<Control> TabBar::buttonAtIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

void TabBar::layoutSubviews()
{
    if (m_buttons.empty())
        return;
    const Rect b = bounds();
    // Tablets keep tabs at a fixed width, centred; phones share the whole width.
    const double slot = b.width() > 600 ? std::min(b.width() / m_buttons.size(), 96.0) : b.width() / m_buttons.size();
    // Slots are centred. With width 768 and 4 buttons, the slot is min(192, 96) = 96 and x starts
    // at (768 - 384) / 2 = 192. With width 320 and 5 buttons, slots are 64 and x starts at 0.
    double x = (b.width() - slot * m_buttons.size()) / 2;
    for (const auto& button : m_buttons) {
        button->setFrame({ x, 0, slot, b.height() });
        x += slot;
    }
}

void TabBar::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    // A background image replaces the default fill completely.
    if (m_backgroundImage) {
        g.drawImage(*m_backgroundImage, b);
        return;
    }
    g.fillRect(b, Color::white(0.1));
    // A faint white overlay covers the upper half of the dark fill.
    g.fillRect({ 0, 0, b.width(), b.height() / 2 }, Color::white(1, 0.06));
}

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item, TabBar& bar)
    : m_item(std::move(item))
    , m_bar(bar)
{
}

std::string TabBarButton::accessibilityLabel() const
{
    // A label set on the button itself wins; otherwise the item's title is used.
    const std::string own = View::accessibilityLabel();
    return own.empty() ? m_item->title() : own;
}

void TabBarButton::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    // Selection is decided by comparing item pointers, not by this button's position in the bar.
    const bool selected = m_bar.selectedItem() == m_item;
    if (selected) {
        // Without an indicator image, a translucent rounded rectangle marks the selected tab.
        if (m_bar.m_selectionIndicatorImage)
            g.drawImage(*m_bar.m_selectionIndicatorImage, b.insetBy(2, 2));
        else
            g.fillRoundedRect(b.insetBy(3, 2), 3, Color::white(1, 0.15));
    }
    const Appearance& appearance = Appearance::shared();
    // A selected tab uses the appearance's selected image tint, or else a blue. An unselected tab
    // uses the bar's own tint, or else a grey.
    const Color tint = selected ? appearance.tabBar.selectedImageTintColor.value_or(Color::rgba(0.3, 0.65, 1.0))
                                : m_bar.m_tintColor.value_or(Color::white(0.6));
    // The selected image is used only when the tab is selected and the item has one.
    const Image::Pointer image = selected && m_item->selectedImage() ? m_item->selectedImage() : m_item->image();
    if (image) {
        const Rect imageRect { b.midX() - 15, 4, 30, 30 };
        // Masking with the tint is used when either appearance tint is set, or when the tab is
        // unselected. Only a selected tab with neither appearance tint set draws its image in the
        // image's own colours.
        if (appearance.tabBar.tintColor || appearance.tabBar.selectedImageTintColor || !selected) {
            // Bar images are templates: their shape in the tint colour.
            cairo_t* cr = g.cairo();
            cairo_save(cr);
            cairo_rectangle(cr, imageRect.x(), imageRect.y(), imageRect.width(), imageRect.height());
            cairo_clip(cr);
            const Size s = image->size();
            // The scale never exceeds 1, so small images are not enlarged. A 60 by 40 image gets
            // min(1, 0.5, 0.75) = 0.5 and is drawn 30 by 20, centred in the 30-point box.
            const double scale = std::min({ 1.0, imageRect.width() / s.width, imageRect.height() / s.height });
            cairo_translate(cr, imageRect.midX() - s.width * scale / 2, imageRect.midY() - s.height * scale / 2);
            cairo_scale(cr, scale / image->scale(), scale / image->scale());
            cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
            // The image surface acts as a mask, so only its shape is painted, in the tint colour.
            cairo_mask_surface(cr, image->surface(), 0, 0);
            cairo_restore(cr);
        } else {
            g.drawImage(*image, imageRect, ContentMode::ScaleAspectFit);
        }
    }
    const TextAttributes& attributes = appearance.tabBarItem;
    const Font font = attributes.font.value_or(Font::boldSystemFontOfSize(10));
    // An appearance text colour, when set, is used for both selected and unselected tabs.
    const Color color = attributes.textColor.value_or(selected ? Color::whiteColor() : Color::white(0.6));
    // The title sits in a 13-point strip that starts 15 points above the bottom and is inset 2
    // points on each side.
    g.drawText(m_item->title(), font, color, { 2, b.height() - 15, b.width() - 4, 13 }, TextAlignment::Center);
    // An empty badge string draws nothing, the same as no badge.
    if (const auto& badge = m_item->badgeValue(); badge && !badge->empty()) {
        const Font badgeFont = Font::boldSystemFontOfSize(13);
        const Size text = GraphicsContext::measureText(*badge, badgeFont);
        // The badge is at least 22 wide, otherwise text width plus 12. Text 14 wide gives 26. With
        // height 22 and radius 11, the ends are fully rounded.
        const double width = std::max(22.0, text.width + 12);
        // The badge starts 6 points right of centre, over the right half of the 30-point image
        // box.
        const Rect badgeRect { b.midX() + 6, 1, width, 22 };
        g.fillRoundedRect(badgeRect, 11, Color::rgba(0.85, 0.1, 0.1));
        g.strokeRoundedRect(badgeRect, 11, Color::whiteColor(), 2);
        g.drawText(*badge, badgeFont, Color::whiteColor(), badgeRect, TextAlignment::Center);
    }
}

void TabBar::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::PageTabList;
}

void TabBarButton::describeAccessibility(AccessibilityDescription& d) const
{
    Control::describeAccessibility(d);
    d.role = AccessibilityRole::PageTab;
    d.set(AccessibilityStateSelectable);
    // The selected state uses the same pointer comparison as draw().
    d.set(AccessibilityStateSelected, m_bar.selectedItem() == m_item);
}

} // namespace platform::ui
