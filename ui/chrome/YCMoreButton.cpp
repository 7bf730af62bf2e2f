/*
 * Draws one button of the "More" grid and keeps its brief selection state. setHighlighted shows
 * the selection at once on touch. On release it starts a one-shot timer on the main run loop that
 * clears the selection after kReleaseDelay. Disabling cancels that timer and hides the selection.
 * draw fills the selection, masks the template icon with the current ink colour through cairo, and
 * shrinks the title font until its widest word fits.
 */
#include "ui/chrome/YCMoreButton.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>
#include <chrono>

namespace kinora {

using namespace platform::ui;

namespace {

constexpr Color kMoreButtonSelectionColor = Color::rgba(0.76171875, 0.01171875, 0.01171875);

} // namespace

YCMoreButton::YCMoreButton(std::string title, Image::Pointer image)
    : m_title(std::move(title))
    , m_image(std::move(image))
{
}

Color YCMoreButton::inkColor() const
{
    // The disabled state takes precedence over selection when choosing the ink.
    if (!isEnabled())
        return Color::lightGrey();
    return m_showsSelection ? Color::whiteColor() : YCPalette::darkTextColor();
}

void YCMoreButton::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    if (highlighted) {
        // A new touch cancels any pending release, so the selection is not cleared in the middle
        // of the touch.
        m_releaseTimer.invalidate();
        // A disabled button never shows the selection.
        m_showsSelection = isEnabled();
        setNeedsDisplay();
        return;
    }
    // A release with no selection showing, for example on a disabled button, starts no timer.
    if (!m_showsSelection)
        return;
    // The selection stays a moment after the touch, so a quick tap is seen.
    std::weak_ptr<View> weak = weak_from_this();
    // The 0.1 seconds are converted from double seconds to the clock's own duration type.
    m_releaseTimer = platform::Timer(platform::RunLoop::main(), std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(kReleaseDelay)),
        platform::Timer::Repeats::No, [weak] {
            if (auto self = std::static_pointer_cast<YCMoreButton>(weak.lock())) {
                self->m_showsSelection = false;
                self->setNeedsDisplay();
            }
        });
}

void YCMoreButton::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (!enabled) {
        m_releaseTimer.invalidate();
        m_showsSelection = false;
    }
    // The button is redrawn in either case, because the ink colour depends on the enabled state.
    setNeedsDisplay();
}

void YCMoreButton::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    if (m_showsSelection)
        g.fillRect(b, kMoreButtonSelectionColor);
    const Color ink = inkColor();
    // Example: in a 44-point-high button the 20-point icon square is at (10, 12).
    const Rect icon { 10, b.height() / 2 - kIconSize / 2, kIconSize, kIconSize };
    if (m_image) {
        // Tab icons are templates: a square of the ink colour masked by their shape.
        cairo_t* cr = g.cairo();
        cairo_save(cr);
        const Size s = m_image->size();
        // Aspect fit: a 40×20 image in the 20-point square gets a scale of min(0.5, 1) = 0.5,
        // becoming 20×10 and centred 5 points down.
        const double scale = std::min(icon.width() / s.width, icon.height() / s.height);
        cairo_translate(cr, icon.midX() - s.width * scale / 2, icon.midY() - s.height * scale / 2);
        // The surface is in pixels, so dividing by the image's scale factor maps it to points.
        cairo_scale(cr, scale / m_image->scale(), scale / m_image->scale());
        cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, ink.alpha);
        cairo_mask_surface(cr, m_image->surface(), 0, 0);
        cairo_restore(cr);
    }
    // Word-wrapped in as many lines as fit 36 points; a word wider than the line makes
    // the font smaller instead of being cut in two.
    const Rect text = m_image ? Rect { 45, 0, std::max(0.0, b.width() - 60), 36 } : Rect { 10, 0, std::max(0.0, b.width() - 20), 36 };
    // The font starts at 14 and shrinks by 0.5 while the widest word is too wide; at 10 the loop
    // stops whether or not the word fits.
    double size = 14;
    const auto widestWord = [&](const Font& font) {
        double widest = 0;
        std::size_t start = 0;
        while (start < m_title.size()) {
            // When there are no more spaces, find returns npos and min turns it into the title's
            // length; start = end + 1 steps past each space.
            const auto end = std::min(m_title.find(' ', start), m_title.size());
            widest = std::max(widest, GraphicsContext::measureText(m_title.substr(start, end - start), font).width);
            start = end + 1;
        }
        return widest;
    };
    while (size > 10 && widestWord(Font("HelveticaNeue-Medium", size)) > text.width())
        size -= 0.5;
    const Font font("HelveticaNeue-Medium", size);
    // The height is the wrapped two-line text height, capped at the 36-point box, and is used to
    // centre the text vertically.
    const double height = std::min(text.height(), GraphicsContext::measureText(m_title, font, text.width(), 2, LineBreakMode::WordWrap).height);
    g.drawText(m_title, font, ink, { text.x(), b.height() / 2 - height / 2, text.width(), height }, m_image ? TextAlignment::Left : TextAlignment::Center, 2,
        LineBreakMode::WordWrap);
}

} // namespace kinora
