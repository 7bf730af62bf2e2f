#include "platform/ui/Image.h"

#include "platform/foundation/Directories.h"

#include <cstdio>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include <jpeglib.h>

namespace platform::ui {

namespace {

constexpr const char* kImageDomain = "ImageErrorDomain";

struct PngReader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset { 0 };
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->offset + length > reader->bytes.size())
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes.data() + reader->offset, length, data);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    // libjpeg may not return after an error; unwind to the decoder's setjmp point.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Decodes with libjpeg into an ARGB32 surface. Only plain C data lives across the
// setjmp, so the longjmp on error skips no destructors.
cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes)
{
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    JSAMPLE* row = static_cast<JSAMPLE*>((*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3));
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x)
            out[x] = 0xff000000u | (std::uint32_t(row[x * 3]) << 16) | (std::uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::mutex g_namedMutex;
std::map<std::string, Image::Pointer>& namedCache()
{
    static std::map<std::string, Image::Pointer> cache; // guarded by g_namedMutex
    return cache;
}

} // namespace

Image::Image(cairo_surface_t* surface, double scale)
    : m_surface(surface)
    , m_scale(scale > 0 ? scale : 1)
    , m_pixelWidth(cairo_image_surface_get_width(surface))
    , m_pixelHeight(cairo_image_surface_get_height(surface))
{
}

Image::~Image() { cairo_surface_destroy(m_surface); }

Result<Image::Pointer> Image::imageWithData(std::span<const std::uint8_t> bytes, double scale)
{
    static constexpr std::uint8_t kPngSignature[] = { 0x89, 'P', 'N', 'G' };
    if (bytes.size() >= 4 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
        PngReader reader { bytes };
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return Error(kImageDomain, 1, "The PNG data could not be decoded.");
        }
        return Pointer(std::make_shared<Image>(surface, scale));
    }
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        if (cairo_surface_t* surface = decodeJpeg(bytes))
            return Pointer(std::make_shared<Image>(surface, scale));
        return Error(kImageDomain, 2, "The JPEG data could not be decoded.");
    }
    return Error(kImageDomain, 3, "The data is not a PNG or JPEG image.");
}

Result<Image::Pointer> Image::imageWithContentsOfFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error(kImageDomain, 4, "The image file could not be read: " + path.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "name@2x.png" holds twice the pixels of its size in points.
    const double scale = path.stem().string().ends_with("@2x") ? 2 : 1;
    return imageWithData(bytes, scale);
}

Image::Pointer Image::imageNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::lock_guard lock(g_namedMutex);
    auto& cache = namedCache();
    if (auto found = cache.find(name); found != cache.end())
        return found->second;
    const std::filesystem::path root = resourceDirectory();
    Pointer image;
    for (const auto& folder : { root, root / "images" }) {
        for (const char* suffix : { "", "@2x.png", ".png", ".jpg" }) {
            const auto candidate = folder / (name + suffix);
            std::error_code error;
            if (!std::filesystem::is_regular_file(candidate, error))
                continue;
            if (auto loaded = imageWithContentsOfFile(candidate)) {
                image = *loaded;
                break;
            }
        }
        if (image)
            break;
    }
    cache[name] = image; // remember misses too: a missing flag is asked for on every redraw
    return image;
}

void Image::clearNamedCacheForTesting()
{
    std::lock_guard lock(g_namedMutex);
    namedCache().clear();
}

Image::Pointer Image::imageWithColor(Color color, Size size, double scale)
{
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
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
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    const bool opaque = cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_RGB24;
    const double a = opaque ? 1.0 : ((pixel >> 24) & 0xff) / 255.0;
    if (a <= 0)
        return Color::clear();
    auto channel = [&](int shift) { return ((pixel >> shift) & 0xff) / 255.0 / a; };
    return Color::rgba(channel(16), channel(8), channel(0), a);
}

} // namespace platform::ui
