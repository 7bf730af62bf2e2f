#include "ui/chrome/YCMoreButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCMoreButton::YCMoreButton(std::string title, Image::Pointer image)
    : m_title(std::move(title))
    , m_image(std::move(image))
{
}

void YCMoreButton::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    g.fillRoundedRect(b, 4, isHighlighted() ? YCPalette::seperatorColor() : YCPalette::groupedCellBackgroundColor());
    g.strokeRoundedRect(b.insetBy(0.5, 0.5), 4, YCPalette::seperatorColor(), 1);
    const Color ink = isEnabled() ? YCPalette::darkTextColor() : YCPalette::goldenTextColor();
    const double iconSize = 30;
    const Rect icon { 12, b.height() / 2 - iconSize / 2, iconSize, iconSize };
    if (m_image) {
        // Tab icons are templates: their shape, in the ink colour.
        cairo_t* cr = g.cairo();
        cairo_save(cr);
        const Size s = m_image->size();
        const double scale = std::min(icon.width() / s.width, icon.height() / s.height);
        cairo_translate(cr, icon.midX() - s.width * scale / 2, icon.midY() - s.height * scale / 2);
        cairo_scale(cr, scale / m_image->scale(), scale / m_image->scale());
        cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, ink.alpha);
        cairo_mask_surface(cr, m_image->surface(), 0, 0);
        cairo_restore(cr);
    }
    const double textX = icon.maxX() + 10;
    const Font font = Font::boldSystemFontOfSize(15);
    const double textHeight = GraphicsContext::measureText(m_title, font).height;
    g.drawText(m_title, font, ink, { textX, b.height() / 2 - textHeight / 2, b.width() - textX - 8, textHeight }, TextAlignment::Left);
}

} // namespace kinora
