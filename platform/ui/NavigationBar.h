#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

enum class BarStyle { Default, Black, BlackTranslucent };

// The bar at the top of a navigation controller: the title of the top item in the
// middle, its items at the sides, and a back button when there is an item below it.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(Rect frame = {});

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>>, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem>, bool animated = false);
    void popNavigationItem(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<NavigationItem> backItem() const { return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style) { m_barStyle = style; setNeedsDisplay(); }
    std::optional<Color> barTintColor() const { return m_tintColor; }
    void setBarTintColor(std::optional<Color> color) { m_tintColor = color; setNeedsDisplay(); }
    Image::Pointer backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(Image::Pointer image) { m_backgroundImage = std::move(image); setNeedsDisplay(); }
    const TextAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(TextAttributes attributes) { m_titleTextAttributes = std::move(attributes); rebuild(); }

    // Called when the back button is tapped (the navigation controller pops).
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    // The back button shown now, if any.
    std::shared_ptr<View> backButton() const { return m_backButton; }
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    void rebuild();
    void watch();

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    BarStyle m_barStyle { BarStyle::Default };
    std::optional<Color> m_tintColor;
    Image::Pointer m_backgroundImage;
    TextAttributes m_titleTextAttributes;
    std::function<void()> m_backAction;
    std::shared_ptr<View> m_backButton;
    std::shared_ptr<Label> m_titleLabel;
    std::vector<std::shared_ptr<View>> m_itemViews;
};

} // namespace platform::ui
