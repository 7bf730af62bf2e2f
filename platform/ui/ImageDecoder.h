#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::ui {

// How much a decode may take. A picture whose header asks for more is refused before any
// pixel memory is allocated, so hostile data (a 30000 x 30000 JPEG, a PNG bomb) costs no
// more than its header.
struct ImageDecodeLimits {
    // Pixels of the full-size picture (width x height).
    std::uint64_t maxPixels { 4096ull * 4096ull };
    // Width and height each.
    int maxDimension { 8192 };
    // Working memory of the JPEG decoder (progressive pictures keep every coefficient)
    // and the largest ancillary PNG chunk after decompression (zTXt, iCCP).
    std::size_t maxWorkingBytes { 64u * 1024 * 1024 };
    std::size_t maxChunkBytes { 1024 * 1024 };
    // Scans of a progressive JPEG. Encoders write about ten; each scan is a pass over the
    // whole picture, so a file that repeats one scan thousands of times would keep a
    // decoder busy for minutes.
    int maxScans { 100 };
};

// A size in pixels.
struct PixelSize {
    int width { 0 };
    int height { 0 };
};

// Decodes PNG (libpng) and JPEG (libjpeg-turbo) into cairo surfaces. Thread-safe: each
// call works on its own decoder, so thumbnails decode on worker threads.
class ImageDecoder {
public:
    enum ErrorCode {
        NotAnImage = 1,
        Corrupt = 2,
        TooLarge = 3,
        Unsupported = 4,
    };
    static constexpr const char* kErrorDomain = "ImageDecoderErrorDomain";

    // The picture at full size, or, when cover is given, a JPEG decoded with the DCT
    // scaling of libjpeg-turbo at the smallest factor (1/8 .. 8/8) whose result still
    // covers cover in both directions. The result may be larger than cover, never
    // smaller unless the picture itself is.
    static Result<Image::Pointer> decode(std::span<const std::uint8_t> bytes, double scale = 1,
        std::optional<PixelSize> cover = std::nullopt, const ImageDecodeLimits& = {});

    // Decodes and scales to exactly target (points) at scale, filling it and keeping the
    // aspect ratio (centred, cropped): the pixels of the view the picture goes into.
    static Result<Image::Pointer> decodeToFill(std::span<const std::uint8_t> bytes, Size target, double scale,
        const ImageDecodeLimits& = {});

    // The width and height a header announces, without decoding; nothing for data that is
    // neither PNG nor JPEG or whose header is damaged.
    static std::optional<PixelSize> probe(std::span<const std::uint8_t> bytes);
};

} // namespace platform::ui
