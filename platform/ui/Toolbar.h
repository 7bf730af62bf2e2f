/*
 * Declares Toolbar, a View that holds bar button items and the subviews taken from them. The
 * style, tint and background image setters each request a redraw.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::ui {

// A bar of bar button items laid out left to right; flexible spaces share the room
// that is left, fixed spaces take their width.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;

    explicit Toolbar(Rect frame = {});

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>>, bool animated = false);
    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style) { m_barStyle = style; setNeedsDisplay(); }
    std::optional<Color> barTintColor() const { return m_tintColor; }
    void setBarTintColor(std::optional<Color> color) { m_tintColor = color; setNeedsDisplay(); }
    Image::Pointer backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(Image::Pointer image) { m_backgroundImage = std::move(image); setNeedsDisplay(); }

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    // The views actually added as subviews, kept so that setItems can remove them after m_items is
    // replaced.
    std::vector<std::shared_ptr<View>> m_itemViews;
    BarStyle m_barStyle { BarStyle::Default };
    // When unset, draw picks a colour from m_barStyle.
    std::optional<Color> m_tintColor;
    // When set, draw shows only this image and ignores tint and style.
    Image::Pointer m_backgroundImage;
};

} // namespace platform::ui
