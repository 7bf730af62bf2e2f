/*
 * Draws one of three shared images in the bounds by content mode: the highlighted image while
 * highlighted and set, otherwise the image, otherwise the placeholder. Setters redraw only when
 * the shown image may change.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

ImageView::ImageView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

// Frames the view at the origin with the image's size in points, or zero for a null image.
ImageView::ImageView(Image::Pointer image)
    : ImageView(Rect { {}, image ? image->size() : Size {} })
{
    m_image = std::move(image);
}

void ImageView::setImage(Image::Pointer image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setPlaceholderImage(Image::Pointer image)
{
    if (image == m_placeholderImage)
        return;
    m_placeholderImage = std::move(image);
    // The placeholder shows only while there is no image, so otherwise nothing needs redrawing.
    if (!m_image)
        setNeedsDisplay();
}

void ImageView::setHighlightedImage(Image::Pointer image)
{
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return m_image ? m_image->size() : Size {}; }

void ImageView::draw(GraphicsContext& g, Rect) const
{
    const Image::Pointer& image = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image ? m_image : m_placeholderImage;
    if (image)
        g.drawImage(*image, bounds(), contentMode());
}

void ImageView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::Image;
}

} // namespace platform::ui
