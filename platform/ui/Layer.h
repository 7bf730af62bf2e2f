#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace platform::ui {

class View;

// The drawing attributes of a view beyond its background: border, rounded corners,
// shadow and an image mask. Owned by its view (a member), which it tells of changes.
class Layer {
public:
    explicit Layer(View& owner) : m_owner(owner) {}

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double);
    bool masksToBounds() const;
    void setMasksToBounds(bool);

    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double);
    // Accepted for fidelity; the renderer always draws directly.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool v) { m_shouldRasterize = v; }

    // A mask: only the pixels under the image's opaque parts show. The frame is in the
    // view's bounds coordinates.
    Image::Pointer maskImage() const { return m_maskImage; }
    Rect maskFrame() const { return m_maskFrame; }
    void setMask(Image::Pointer image, Rect frame);

private:
    View& m_owner; // the layer is a member of its view and never outlives it
    double m_borderWidth { 0 };
    Color m_borderColor { Color::black() };
    double m_cornerRadius { 0 };
    Color m_shadowColor { Color::black() };
    Size m_shadowOffset { 0, -3 };
    double m_shadowOpacity { 0 };
    double m_shadowRadius { 3 };
    bool m_shouldRasterize { false };
    Image::Pointer m_maskImage;
    Rect m_maskFrame;
};

} // namespace platform::ui
