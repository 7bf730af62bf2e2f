// libFuzzer target: the picture decoder on any bytes a thumbnail address may answer
// with, at full size and as the thumbnail loader decodes into a cell. Nothing may crash,
// leak or hang, a picture stays within the decoder's limits, its header size is the size
// decoded, and every row of its pixel buffer is there.

#include "platform/ui/ImageDecoder.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using platform::ui::Image;
using platform::ui::ImageDecodeLimits;
using platform::ui::ImageDecoder;

// The limits the thumbnail loader decodes with.
ImageDecodeLimits limits()
{
    ImageDecodeLimits limits;
    limits.maxPixels = 4096ull * 4096ull;
    limits.maxDimension = 8192;
    limits.maxWorkingBytes = 64u * 1024 * 1024;
    limits.maxChunkBytes = 256 * 1024;
    return limits;
}

void checkImage(const Image& image, const ImageDecodeLimits& limits)
{
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    if (width <= 0 || height <= 0 || width > limits.maxDimension || height > limits.maxDimension
        || std::uint64_t(width) * std::uint64_t(height) > limits.maxPixels)
        __builtin_trap();
    cairo_surface_t* surface = image.surface();
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(surface) != width
        || cairo_image_surface_get_height(surface) != height || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        __builtin_trap();
    const int stride = cairo_image_surface_get_stride(surface);
    if (stride < width * 4)
        __builtin_trap();
    // Reading every pixel lets AddressSanitizer see a buffer shorter than height x stride;
    // premultiplied colour never exceeds its alpha.
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t alpha = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
            if (((p >> 16) & 0xff) > alpha || ((p >> 8) & 0xff) > alpha || (p & 0xff) > alpha)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto limits = ::limits();
    const auto header = ImageDecoder::probe(bytes);

    if (auto full = ImageDecoder::decode(bytes, 2, std::nullopt, limits)) {
        checkImage(**full, limits);
        if (header && (header->width != (*full)->pixelWidth() || header->height != (*full)->pixelHeight()))
            __builtin_trap();
    }
    // A list cell of 120 x 90 points on a screen of scale 2.
    if (auto cell = ImageDecoder::decodeToFill(bytes, { 120, 90 }, 2, limits)) {
        checkImage(**cell, limits);
        if ((*cell)->pixelWidth() != 240 || (*cell)->pixelHeight() != 180)
            __builtin_trap();
    }
    return 0;
}
