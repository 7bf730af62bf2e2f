#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace platform::ui {

class VectorImage;

// An immutable bitmap with a scale (pixels per point). Owns its cairo image surface;
// images are shared between views as std::shared_ptr<const Image>.
class Image {
public:
    using Pointer = std::shared_ptr<const Image>;

    // Takes ownership of one reference to an ARGB32 image surface.
    Image(cairo_surface_t* surface, double scale);
    // Artwork: the bitmap of the vector at scale, and the vector itself, which drawing
    // uses to stay crisp at whatever size and scale it is drawn.
    Image(std::shared_ptr<const VectorImage>, double scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // An image of the application's resources by name: "US", "tab_bar_bg.png", ...;
    // tries the name as given, then with ".svg" (also in place of ".png"), "@2x.png",
    // ".png" and ".jpg", in the resource directory and its "images" and "images/flags"
    // folders. SVG artwork is drawn at the main screen's scale (or the one given).
    // Loaded once per scale and cached; nullptr when there is none.
    static Pointer imageNamed(const std::string& name);
    static Pointer imageNamed(const std::string& name, double scale);
    static Result<Pointer> imageWithContentsOfFile(const std::filesystem::path&, double svgScale = 1);
    // Decodes PNG or JPEG bytes (ImageDecoder, with its default limits).
    static Result<Pointer> imageWithData(std::span<const std::uint8_t> bytes, double scale = 1);
    // A solid image of a colour and size (in points).
    static Pointer imageWithColor(Color, Size size, double scale = 1);
    // Forgets the cache of imageNamed (tests that swap resource directories).
    static void clearNamedCacheForTesting();

    Size size() const { return { m_pixelWidth / m_scale, m_pixelHeight / m_scale }; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    cairo_surface_t* surface() const { return m_surface; }
    // The artwork behind the bitmap, if the image came from SVG.
    const std::shared_ptr<const VectorImage>& vector() const { return m_vector; }

    // A copy scaled to cover the target size (in points, at scale) keeping the aspect
    // ratio, cropped to the centre: the pixels of the view it goes into.
    Pointer imageByScalingAspectFill(Size target, double scale) const;

    // The colour of one pixel (unpremultiplied), for tests.
    Color pixelAt(int x, int y) const;

private:
    std::shared_ptr<const VectorImage> m_vector;
    cairo_surface_t* m_surface;
    double m_scale;
    int m_pixelWidth;
    int m_pixelHeight;
};

} // namespace platform::ui
