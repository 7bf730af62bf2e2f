#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Shows an image according to the view's content mode. Does not take touches by default.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(Image::Pointer image);

    Image::Pointer image() const { return m_image; }
    void setImage(Image::Pointer);
    // Drawn while the view has no image (a thumbnail not loaded, or not fit to show);
    // image() stays empty meanwhile.
    Image::Pointer placeholderImage() const { return m_placeholderImage; }
    void setPlaceholderImage(Image::Pointer);
    Image::Pointer highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(Image::Pointer);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    Size sizeThatFits(Size) const override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    Image::Pointer m_image;
    Image::Pointer m_highlightedImage;
    Image::Pointer m_placeholderImage;
    bool m_highlighted { false };
};

} // namespace platform::ui
