/*
 * Renders a window into a device-scale Cairo ARGB32 image surface it owns, recreating the surface
 * whenever the window's pixel size changes. renderFull and renderDamage both lay out first, then
 * call drawArea for each region to repaint. drawArea clears the region to the window background
 * and walks the view tree through drawView. drawView skips views whose painted extent misses the
 * region, and composites translucent or masked views through a Cairo group. snapshot, writePng and
 * pixelRects all read the same surface.
 */
#include "platform/ui/Renderer.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

// A non-positive scale falls back to 1.
Renderer::Renderer(double scale)
    : m_scale(scale > 0 ? scale : 1)
{
}

// A new scale changes the expected pixel size, so the next renderDamage sees a resize and redraws
// everything.
void Renderer::setScale(double scale) { m_scale = scale > 0 ? scale : 1; }

std::vector<PixelRect> Renderer::pixelRects(const std::vector<Rect>& areas) const
{
    std::vector<PixelRect> rects;
    if (!m_surface)
        return rects;
    const int width = cairo_image_surface_get_width(m_surface);
    const int height = cairo_image_surface_get_height(m_surface);
    for (const Rect& area : areas) {
        // The start is floored and the end ceiled so partly covered pixels are included. Example:
        // at scale 2, x from 10.3 to 20.2 gives pixels 20 to 41, width 21.
        const int x0 = std::clamp(static_cast<int>(std::floor(area.minX() * m_scale)), 0, width);
        const int y0 = std::clamp(static_cast<int>(std::floor(area.minY() * m_scale)), 0, height);
        const int x1 = std::clamp(static_cast<int>(std::ceil(area.maxX() * m_scale)), 0, width);
        const int y1 = std::clamp(static_cast<int>(std::ceil(area.maxY() * m_scale)), 0, height);
        // An area wholly outside the image clamps to zero size and is dropped.
        if (x1 > x0 && y1 > y0)
            rects.push_back({ x0, y0, x1 - x0, y1 - y0 });
    }
    return rects;
}

Renderer::~Renderer()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

void Renderer::ensureSurface(const Window& window)
{
    const int width = static_cast<int>(std::ceil(window.bounds().width() * m_scale));
    const int height = static_cast<int>(std::ceil(window.bounds().height() * m_scale));
    // An unchanged pixel size keeps the existing image, so undamaged pixels survive between
    // renders.
    if (m_surface && cairo_image_surface_get_width(m_surface) == width && cairo_image_surface_get_height(m_surface) == height)
        return;
    if (m_surface)
        cairo_surface_destroy(m_surface);
    // A new surface starts blank, which is why renderDamage treats a resize as full damage.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

void Renderer::renderFull(Window& window)
{
    window.layoutIfNeeded();
    ensureSurface(window);
    // The damage is discarded because the whole window is about to be repainted.
    window.takeDamage();
    m_viewsDrawn = 0;
    drawArea(window, window.bounds());
}

std::vector<Rect> Renderer::renderDamage(Window& window)
{
    window.layoutIfNeeded();
    // Computed before ensureSurface replaces the surface, because afterwards the sizes always
    // match.
    const bool resized = !m_surface || cairo_image_surface_get_width(m_surface) != static_cast<int>(std::ceil(window.bounds().width() * m_scale))
        || cairo_image_surface_get_height(m_surface) != static_cast<int>(std::ceil(window.bounds().height() * m_scale));
    ensureSurface(window);
    std::vector<Rect> damage = window.takeDamage();
    // While anything animates, in-between frames are not tracked as damage.
    if (resized || View::activeAnimationCount() > 0)
        damage = { window.bounds() };
    m_viewsDrawn = 0;
    for (const Rect& area : damage)
        drawArea(window, area.integral(m_scale));
    // Returns the areas as taken or widened, in window points, not the integral versions drawn.
    return damage;
}

void Renderer::drawArea(Window& window, Rect area)
{
    cairo_t* cr = cairo_create(m_surface);
    // Scaling first lets all drawing use window points while the surface holds device pixels.
    cairo_scale(cr, m_scale, m_scale);
    cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
    // Everything below is clipped to the area, so pixels outside it keep their previous contents.
    cairo_clip(cr);
    const Color background = window.backgroundColor();
    // SOURCE replaces the pixels with an opaque background whatever was there; OVER then blends
    // views on top.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, background.red, background.green, background.blue, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Top-level views are positioned from the window origin at 0,0.
    for (const auto& child : window.subviews())
        drawView(cr, *child, area, { 0, 0 });
    // The ring's stroke reaches 2 points outside it, so it is redrawn whenever that outset meets
    // the area.
    if (auto ring = window.focusRingRect(); ring && ring->insetBy(-2, -2).intersects(area)) {
        // The keyboard focus, drawn over everything so no sibling hides it.
        GraphicsContext g(cr, m_scale);
        g.strokeRoundedRect(*ring, 5, Color { 0.21, 0.52, 0.89, 1 }, 2);
    }
    cairo_destroy(cr);
}

void Renderer::drawView(cairo_t* cr, const View& view, Rect dirty, Point parentOrigin)
{
    if (view.isHidden())
        return;
    const double alpha = view.presentationAlpha();
    // Nearly invisible views are skipped together with all their subviews.
    if (alpha <= 0.001)
        return;
    const Rect frame = view.presentationFrame();
    const Layer& layer = view.layer();
    const Rect inWindow { parentOrigin.x + frame.x(), parentOrigin.y + frame.y(), frame.width(), frame.height() };
    // How far a view paints outside its frame: the border width plus, with a shadow, twice the
    // radius and 4 points. Example: border 1 and shadow radius 3 give 11 points.
    const double spill = layer.borderWidth() + (layer.shadowOpacity() > 0 ? layer.shadowRadius() * 2 + 4 : 0);
    const bool meetsDirty = inWindow.insetBy(-spill, -spill).intersects(dirty);
    // A view that misses the area is still walked if it does not clip and has subviews, since
    // those may reach into the area.
    if (!meetsDirty && (view.clipsToBounds() || view.subviews().empty()))
        return;

    const Rect local { 0, 0, frame.width(), frame.height() };
    const double radius = layer.cornerRadius();
    GraphicsContext g(cr, m_scale);
    cairo_save(cr);
    // Coordinates are now relative to the frame; cairo_restore at the end undoes this and every
    // later change.
    cairo_translate(cr, frame.x(), frame.y());

    if (meetsDirty && layer.shadowOpacity() > 0 && !layer.shadowColor().isClear()) {
        // A soft shadow: a few widening translucent copies of the shape.
        const Color shadow = layer.shadowColor();
        const Size offset = layer.shadowOffset();
        const int steps = std::max(1, static_cast<int>(std::ceil(layer.shadowRadius())));
        // Draws steps+1 copies from widest to narrowest, each grown by i/2 points with an equal
        // share of the opacity, so overlaps darken toward the shape. Example: radius 3 gives 4
        // copies at a quarter of the opacity each.
        for (int i = steps; i >= 0; --i) {
            const double a = layer.shadowOpacity() * shadow.alpha / (steps + 1);
            g.fillRoundedRect(local.offsetBy(offset.width, offset.height).insetBy(-i * 0.5, -i * 0.5), radius + i * 0.5, shadow.withAlpha(a));
        }
    }
    // Partial alpha or a mask needs the content drawn into a group first, so the view and its
    // children fade or mask as one image.
    const bool group = alpha < 0.999 || layer.maskImage();
    if (group)
        cairo_push_group(cr);
    if (view.clipsToBounds()) {
        g.addRoundedRectPath(local, radius);
        // The clip is set inside the group, so it limits both the view and its subviews.
        cairo_clip(cr);
    }
    if (meetsDirty) {
        ++m_viewsDrawn;
        g.fillRoundedRect(local, radius, view.backgroundColor());
    }
    const Point bounds = view.bounds().origin;
    // Shifts by the bounds origin so content and subviews scroll. The dirty area passed to draw is
    // moved into the same bounds coordinates.
    cairo_translate(cr, -bounds.x, -bounds.y);
    if (meetsDirty)
        view.draw(g, dirty.offsetBy(-inWindow.x() + bounds.x, -inWindow.y() + bounds.y));
    // The window position of the bounds origin, from which the subviews' frames are measured.
    const Point childOrigin { inWindow.x() - bounds.x, inWindow.y() - bounds.y };
    for (const auto& child : view.subviews())
        drawView(cr, *child, dirty, childOrigin);
    if (meetsDirty)
        view.drawOverSubviews(g, dirty.offsetBy(-inWindow.x() + bounds.x, -inWindow.y() + bounds.y));
    // Undoes the bounds shift so the border is stroked on the unscrolled frame.
    cairo_translate(cr, bounds.x, bounds.y);
    if (meetsDirty && layer.borderWidth() > 0)
        g.strokeRoundedRect(local, radius, layer.borderColor(), layer.borderWidth());
    if (group) {
        // The group becomes the current source; nothing reaches the surface until it is painted or
        // masked.
        cairo_pop_group_to_source(cr);
        if (auto mask = layer.maskImage()) {
            const Rect m = layer.maskFrame();
            cairo_save(cr);
            cairo_pattern_t* source = cairo_get_source(cr);
            // Referenced because the later cairo_set_source calls release the context's hold on
            // this pattern.
            cairo_pattern_reference(source);
            cairo_translate(cr, m.x(), m.y());
            // Maps the mask's pixels onto maskFrame; the matrix is captured, then the state
            // restored so only the mask uses it.
            cairo_scale(cr, m.width() / mask->pixelWidth(), m.height() / mask->pixelHeight());
            cairo_matrix_t matrix;
            cairo_get_matrix(cr, &matrix);
            cairo_restore(cr);
            // The mask's pixels pass the content through where they are opaque.
            cairo_push_group(cr);
            cairo_set_source(cr, source);
            // Paints the content with the view's alpha into a second group, so that alpha and mask
            // combine.
            cairo_paint_with_alpha(cr, alpha);
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_set_source(cr, content);
            cairo_save(cr);
            cairo_set_matrix(cr, &matrix);
            // The content is painted through the mask using the captured matrix, and the matrix is
            // then restored.
            cairo_mask_surface(cr, mask->surface(), 0, 0);
            cairo_restore(cr);
            cairo_pattern_destroy(content);
            // Releases both patterns held above: the popped content and the extra reference to the
            // group source.
            cairo_pattern_destroy(source);
        } else {
            cairo_paint_with_alpha(cr, alpha);
        }
    }
    cairo_restore(cr);
}

Image::Pointer Renderer::snapshot() const
{
    if (!m_surface)
        return nullptr;
    // Flushes so pending drawing is in the pixel data before it is copied.
    cairo_surface_flush(m_surface);
    const int width = cairo_image_surface_get_width(m_surface);
    const int height = cairo_image_surface_get_height(m_surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    // SOURCE copies the pixels with their alpha as they are, instead of blending them onto the
    // blank copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The Image gets the new surface and the scale, so later renders do not change the snapshot.
    return std::make_shared<Image>(copy, m_scale);
}

Status Renderer::writePng(const std::filesystem::path& path) const
{
    // There is no image to write before the first render.
    if (!m_surface)
        return Error("RendererErrorDomain", 1, "Nothing has been drawn yet.");
    const cairo_status_t status = cairo_surface_write_to_png(m_surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return Error("RendererErrorDomain", 2, std::string("The image could not be written: ") + cairo_status_to_string(status));
    return success();
}

} // namespace platform::ui
