#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Geometry.h"

#include <cairo.h>

#include <filesystem>
#include <mutex>

typedef struct _RsvgHandle RsvgHandle;

namespace platform::ui {

// A parsed SVG document (librsvg) that draws itself at any size and scale, so artwork
// stays crisp on every display. Owns its handle. Thread-safe: drawing is serialised.
class VectorImage {
public:
    static Result<std::shared_ptr<const VectorImage>> load(const std::filesystem::path&);
    static Result<std::shared_ptr<const VectorImage>> loadData(std::string_view svg);

    explicit VectorImage(RsvgHandle*);
    ~VectorImage();
    VectorImage(const VectorImage&) = delete;
    VectorImage& operator=(const VectorImage&) = delete;

    // The SVG's size in points (its width and height, else its view box).
    Size size() const { return m_size; }

    // Draws the SVG stretched over rect (in the context's user space).
    void render(cairo_t*, Rect) const;
    // A new ARGB32 surface of size() at scale pixels per point.
    cairo_surface_t* rasterize(double scale) const;

private:
    RsvgHandle* m_handle;
    Size m_size;
    mutable std::mutex m_mutex; // librsvg handles are not safe to draw from two threads at once
};

} // namespace platform::ui
