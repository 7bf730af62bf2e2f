/*
 * Wraps a cairo image surface with a scale in pixels per point, and builds such images from
 * encoded bytes, files, SVG artwork, a solid colour or a scaled copy of another image. File
 * loading sends .svg paths to VectorImage and all others through ImageDecoder, taking scale 2 from
 * an "@2x" stem. imageNamed searches the resource folders and caches each result, misses included,
 * by name and scale under one mutex.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Directories.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VectorImage.h"

#include <cstdio>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>


namespace platform::ui {

namespace {

constexpr const char* kImageDomain = "ImageErrorDomain";

std::mutex g_namedMutex;
std::map<std::pair<std::string, double>, Image::Pointer>& namedCache()
{
    static std::map<std::pair<std::string, double>, Image::Pointer> cache; // guarded by g_namedMutex
    return cache;
}

} // namespace

// A scale of zero or less becomes 1. The pixel size is read once from the surface, and size() in
// points is pixels divided by scale.
Image::Image(cairo_surface_t* surface, double scale)
    : m_surface(surface)
    , m_scale(scale > 0 ? scale : 1)
    , m_pixelWidth(cairo_image_surface_get_width(surface))
    , m_pixelHeight(cairo_image_surface_get_height(surface))
{
}

// Releases the one surface reference the constructor took.
Image::~Image() { cairo_surface_destroy(m_surface); }

Image::Image(std::shared_ptr<const VectorImage> vector, double scale)
    : Image(vector->rasterize(scale > 0 ? scale : 1), scale)
{
    // Set in the body because a delegating constructor cannot also initialise members.
    m_vector = std::move(vector);
}

Result<Image::Pointer> Image::imageWithData(std::span<const std::uint8_t> bytes, double scale)
{
    return ImageDecoder::decode(bytes, scale);
}

Result<Image::Pointer> Image::imageWithContentsOfFile(const std::filesystem::path& path, double svgScale)
{
    if (path.extension() == ".svg") {
        auto vector = VectorImage::load(path);
        if (!vector)
            return vector.error();
        return Pointer(std::make_shared<Image>(*vector, svgScale));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error(kImageDomain, 4, "The image file could not be read: " + path.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "name@2x.png" holds twice the pixels of its size in points.
    const double scale = path.stem().string().ends_with("@2x") ? 2 : 1;
    return imageWithData(bytes, scale);
}

Image::Pointer Image::imageNamed(const std::string& name) { return imageNamed(name, Screen::mainScreen().scale()); }

Image::Pointer Image::imageNamed(const std::string& name, double scale)
{
    if (name.empty())
        return nullptr;
    // The lock is held through the whole search and load, so two threads asking for the same name
    // and scale load it only once.
    std::lock_guard lock(g_namedMutex);
    auto& cache = namedCache();
    if (auto found = cache.find({ name, scale }); found != cache.end())
        return found->second;
    const std::filesystem::path root = resourceDirectory();
    // Names written for bitmaps ("tab_bar_bg.png") find their SVG artwork.
    std::vector<std::string> candidates { name, name + ".svg" };
    if (name.ends_with(".png"))
        candidates.push_back(name.substr(0, name.size() - 4) + ".svg");
    // For "tab_bar_bg.png" the candidates are "tab_bar_bg.png", "tab_bar_bg.png.svg" and
    // "tab_bar_bg.svg", then the name with "@2x.png", ".png" and ".jpg" appended.
    for (const char* suffix : { "@2x.png", ".png", ".jpg" })
        candidates.push_back(name + suffix);
    Pointer image;
    // Folders are tried in order, and candidates in order within each folder. The first file that
    // loads wins, and a file that fails to load only moves the search on.
    for (const auto& folder : { root, root / "images", root / "images" / "flags" }) {
        for (const auto& candidate : candidates) {
            const auto file = folder / candidate;
            std::error_code error;
            if (!std::filesystem::is_regular_file(file, error))
                continue;
            if (auto loaded = imageWithContentsOfFile(file, scale)) {
                image = *loaded;
                break;
            }
        }
        if (image)
            break;
    }
    cache[{ name, scale }] = image; // remember misses too: a missing flag is asked for on every redraw
    return image;
}

void Image::clearNamedCacheForTesting()
{
    std::lock_guard lock(g_namedMutex);
    namedCache().clear();
}

Image::Pointer Image::imageWithColor(Color color, Size size, double scale)
{
    // Rounds up and keeps at least one pixel, so 10.2 x 0 points at scale 2 give 21 x 1 pixels.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // SOURCE writes the colour, alpha included, into every pixel rather than blending it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(surface, scale);
}

Image::Pointer Image::imageByScalingAspectFill(Size target, double scale) const
{
    const int width = std::max(1, static_cast<int>(std::round(target.width * scale)));
    const int height = std::max(1, static_cast<int>(std::round(target.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The larger ratio covers both directions, and centring crops the excess equally. For example,
    // 400 x 300 into 100 x 100 gives a factor of 1/3, a copy 133.3 pixels wide, shifted left by
    // 16.7.
    const double factor = std::max(double(width) / m_pixelWidth, double(height) / m_pixelHeight);
    cairo_translate(cr, (width - m_pixelWidth * factor) / 2, (height - m_pixelHeight * factor) / 2);
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(surface, scale);
}

Color Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return Color::clear();
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // Reads one native-endian 32-bit word holding alpha in the high byte, then red, green and
    // blue, all premultiplied.
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    const bool opaque = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_RGB24;
    const double a = opaque ? 1.0 : ((pixel >> 24) & 0xff) / 255.0;
    if (a <= 0)
        return Color::clear();
    // Divides out the alpha, so a stored red of 0x40 with alpha 0x80 gives 0.251 / 0.502 = 0.5.
    auto channel = [&](int shift) { return ((pixel >> shift) & 0xff) / 255.0 / a; };
    return Color::rgba(channel(16), channel(8), channel(0), a);
}

} // namespace platform::ui
