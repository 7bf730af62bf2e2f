#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// The bar of tabs at the bottom of a tab bar controller: one button per item with its
// image, title and badge; a tap reports the item's index.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    explicit TabBar(Rect frame = {});

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>>, bool animated = false);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int);
    std::shared_ptr<TabBarItem> selectedItem() const;

    Image::Pointer backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(Image::Pointer image) { m_backgroundImage = std::move(image); setNeedsDisplay(); }
    Image::Pointer selectionIndicatorImage() const { return m_selectionIndicatorImage; }
    void setSelectionIndicatorImage(Image::Pointer image) { m_selectionIndicatorImage = std::move(image); setNeedsDisplay(); }
    std::optional<Color> barTintColor() const { return m_tintColor; }
    void setBarTintColor(std::optional<Color> color) { m_tintColor = color; setNeedsDisplay(); }

    void setSelectionHandler(std::function<void(int index)> handler) { m_selectionHandler = std::move(handler); }
    // The button view of a tab (for tests and hit testing).
    std::shared_ptr<Control> buttonAtIndex(int index) const;

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    friend class TabBarButton;
    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::vector<std::shared_ptr<Control>> m_buttons;
    int m_selectedIndex { -1 };
    Image::Pointer m_backgroundImage;
    Image::Pointer m_selectionIndicatorImage;
    std::optional<Color> m_tintColor;
    std::function<void(int)> m_selectionHandler;
};

} // namespace platform::ui
