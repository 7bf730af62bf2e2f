/*
 * Returns an installed image by name, or else a drawn white ring with the name's capital initial,
 * made once per name and kept in a map under a mutex for the rest of the process.
 */
#include "ui/chrome/YCTabIcons.h"

#include <cairo.h>

#include <cctype>
#include <map>
#include <mutex>

namespace kinora {

using namespace platform::ui;

namespace {

// Drawn at twice the size in points so it stays sharp on a scale-2 screen.
Image::Pointer drawnMark(const std::string& name)
{
    // 60 pixels at scale 2 make a 30-point icon; the ring's radius of 25 pixels leaves room for
    // its 4-pixel line.
    constexpr int kPixels = 60;
    constexpr double kScale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixels, kPixels);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, kPixels / 2.0, kPixels / 2.0, kPixels / 2.0 - 5, 0, 2 * 3.14159265358979);
    cairo_stroke(cr);
    // An empty name draws '?'.
    const char initial[2] = { name.empty() ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), 0 };
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 28);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, initial, &extents);
    // The bearings are subtracted so the glyph's ink, not its origin, is centred.
    cairo_move_to(cr, kPixels / 2.0 - extents.width / 2 - extents.x_bearing, kPixels / 2.0 - extents.height / 2 - extents.y_bearing);
    cairo_show_text(cr, initial);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::make_shared<Image>(surface, kScale);
}

} // namespace

Image::Pointer YCTabIcons::imageNamed(const std::string& name)
{
    if (auto image = Image::imageNamed(name))
        return image;
    static std::mutex mutex;
    static std::map<std::string, Image::Pointer> drawn;
    std::lock_guard lock(mutex);
    auto& image = drawn[name];
    if (!image)
        image = drawnMark(name);
    return image;
}

} // namespace kinora
