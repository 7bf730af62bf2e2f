/*
 * Loads SVG documents with librsvg and draws them with cairo. load reads a file and passes its
 * bytes to loadData, which parses them and rejects documents without a usable size. render scales
 * the document onto a rect, and rasterize renders it into a new pixel surface.
 */
#include "platform/ui/VectorImage.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <librsvg/rsvg.h>

namespace platform::ui {

namespace {

constexpr const char* kVectorDomain = "VectorImageErrorDomain";

} // namespace

Result<std::shared_ptr<const VectorImage>> VectorImage::load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Error codes are 1 for an unreadable file, 2 for unparsable data and 3 for a document with no
    // size.
    if (!in)
        return Error(kVectorDomain, 1, "The SVG file could not be read: " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return loadData(text.str());
}

Result<std::shared_ptr<const VectorImage>> VectorImage::loadData(std::string_view svg)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        std::string message = error ? error->message : "unknown error";
        // The message is copied out before the GError is freed.
        if (error)
            g_error_free(error);
        return Error(kVectorDomain, 2, "The SVG data could not be parsed: " + message);
    }
    auto image = std::make_shared<const VectorImage>(handle);
    // Returning the error drops image, whose destructor releases the handle.
    if (image->size().isEmpty())
        return Error(kVectorDomain, 3, "The SVG document has no size.");
    return image;
}

VectorImage::VectorImage(RsvgHandle* handle)
    : m_handle(handle)
{
    gdouble width = 0, height = 0;
    // The pixel size is used when librsvg can resolve width and height in pixels. Otherwise the
    // view box size is used, and with neither the size stays default-constructed.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        m_size = { width, height };
        return;
    }
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w, h;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    if (hasViewBox)
        m_size = { viewBox.width, viewBox.height };
}

VectorImage::~VectorImage() { g_object_unref(m_handle); }

void VectorImage::render(cairo_t* cr, Rect rect) const
{
    if (rect.isEmpty() || m_size.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    // For example, a 24×24 document drawn into a 48×32 rect scales by 2 and about 1.33, so the
    // whole viewport fills the rect.
    cairo_scale(cr, rect.width() / m_size.width, rect.height() / m_size.height);
    const RsvgRectangle viewport { 0, 0, m_size.width, m_size.height };
    rsvg_handle_render_document(m_handle, cr, &viewport, nullptr);
    cairo_restore(cr);
}

cairo_surface_t* VectorImage::rasterize(double scale) const
{
    // The small tolerance stops floating-point excess from adding a pixel (24 × 1.5 stays 36), and
    // each side is at least 1 pixel.
    const int width = std::max(1, int(std::ceil(m_size.width * scale - 1e-6)));
    const int height = std::max(1, int(std::ceil(m_size.height * scale - 1e-6)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The surface is in device pixels and its context unscaled: the artwork fills all of it.
    render(cr, { 0, 0, double(width), double(height) });
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The caller owns the returned surface.
    return surface;
}

} // namespace platform::ui
