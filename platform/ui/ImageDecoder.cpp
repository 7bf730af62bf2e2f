#include "platform/ui/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace platform::ui {

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

Error decodeError(ImageDecoder::ErrorCode code, std::string message)
{
    return Error(ImageDecoder::kErrorDomain, code, std::move(message));
}

bool isPng(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    return bytes.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

bool isJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

std::uint32_t bigEndian32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
int bigEndian16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

std::optional<Error> checkLimits(PixelSize size, const ImageDecodeLimits& limits)
{
    if (size.width <= 0 || size.height <= 0)
        return decodeError(ImageDecoder::Corrupt, "The image has no pixels.");
    if (size.width > limits.maxDimension || size.height > limits.maxDimension
        || std::uint64_t(size.width) * std::uint64_t(size.height) > limits.maxPixels)
        return decodeError(ImageDecoder::TooLarge,
            "The image is too large: " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels.");
    return std::nullopt;
}

// --- JPEG -------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    ImageDecoder::ErrorCode code { ImageDecoder::Corrupt };
    char message[JMSG_LENGTH_MAX] {};
};

void jpegErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // libjpeg may not return after an error; unwind to the decoder's setjmp point.
    std::longjmp(errors->jump, 1);
}

void jpegMessage(j_common_ptr info, int level)
{
    // A warning means libjpeg went on over damaged data: it pads a cut-off picture with
    // grey, skips garbage between markers, accepts scans that contradict each other (and
    // a scan repeated thousands of times costs a full pass each). None of that is a
    // picture worth showing, so a warning fails the decode (libjpeg's default would
    // print it on stderr). Trace messages (level >= 0) are ignored.
    if (level < 0)
        jpegErrorExit(info);
}

struct JpegProgress {
    jpeg_progress_mgr base;
    int maxScans;
};

// Called before each step of reading the input: a progressive picture with more scans
// than any encoder writes is refused before its scans are read.
void jpegProgress(j_common_ptr info)
{
    const auto* progress = reinterpret_cast<const JpegProgress*>(info->progress);
    const auto* decompress = reinterpret_cast<const jpeg_decompress_struct*>(info);
    if (decompress->input_scan_number <= progress->maxScans)
        return;
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->code = ImageDecoder::TooLarge;
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", progress->maxScans);
    std::longjmp(errors->jump, 1);
}

// Only plain C data lives across the setjmp, so the longjmp on error skips no destructors.
cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes, std::optional<PixelSize> cover, const ImageDecodeLimits& limits,
    std::optional<Error>& error)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegMessage;
    JpegProgress progress {};
    progress.base.progress_monitor = jpegProgress;
    progress.maxScans = limits.maxScans;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        error = decodeError(errors.code, std::string("The JPEG data could not be decoded: ") + errors.message);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress.base;
    // Without a backing store, a decode that needs more working memory fails instead.
    info.mem->max_memory_to_use = static_cast<long>(limits.maxWorkingBytes);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (auto refused = checkLimits({ int(std::min<JDIMENSION>(info.image_width, 1u << 30)), int(std::min<JDIMENSION>(info.image_height, 1u << 30)) }, limits)) {
        jpeg_destroy_decompress(&info);
        error = refused;
        return nullptr;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        error = decodeError(ImageDecoder::Unsupported, "CMYK JPEG images are not supported.");
        return nullptr;
    }
    // Straight into cairo's native 32-bit layout: no conversion pass afterwards.
    info.out_color_space = kLittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    info.scale_denom = 8;
    info.scale_num = 8;
    if (cover) {
        // The inverse DCT at a reduced size costs a fraction of a full decode.
        for (unsigned num = 1; num <= 8; ++num) {
            info.scale_num = num;
            jpeg_calc_output_dimensions(&info);
            if (int(info.output_width) >= cover->width && int(info.output_height) >= cover->height)
                break;
        }
    }
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::strncpy(errors.message, "out of memory", sizeof errors.message - 1);
        std::longjmp(errors.jump, 1);
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[8];
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(8, height - first);
        for (int i = 0; i < count; ++i)
            rows[i] = pixels + std::size_t(first + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// --- PNG --------------------------------------------------------------------------

struct PngState {
    std::span<const std::uint8_t> bytes;
    std::size_t offset { 0 };
    std::vector<png_bytep> rows;
    std::string message;
};

void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->bytes.size() - state->offset)
        png_error(png, "the data ends before the picture");
    std::memcpy(out, state->bytes.data() + state->offset, length);
    state->offset += length;
}

void pngError(png_structp png, png_const_charp message)
{
    static_cast<PngState*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

void premultiply(unsigned char* pixels, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 255)
                continue;
            auto mul = [a](std::uint32_t c) { const std::uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
            row[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
        }
    }
}

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits, std::optional<Error>& error)
{
    PngState state;
    state.bytes = bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (!png) {
        error = decodeError(ImageDecoder::Corrupt, "The PNG decoder could not be created.");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    cairo_surface_t* volatile surface = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (surface)
            cairo_surface_destroy(surface);
        error = decodeError(ImageDecoder::Corrupt, "The PNG data could not be decoded: " + state.message);
        return nullptr;
    }
    // A small file may announce a huge picture or pack a huge text chunk: libpng refuses
    // both at these limits before allocating.
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxDimension), static_cast<png_uint_32>(limits.maxDimension));
    png_set_chunk_malloc_max(png, limits.maxChunkBytes);
    png_set_chunk_cache_max(png, 128);
    // Every ancillary chunk but transparency is skipped unread: libpng would allocate a
    // text chunk's announced length before reading it, so a flipped bit in a 200-byte file
    // cost a gibibyte. Nothing else of them goes into the picture.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(png, &state, pngRead);
    png_read_info(png, info);

    png_uint_32 width32 = 0, height32 = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width32, &height32, &depth, &colorType, &interlace, nullptr, nullptr);
    if (auto refused = checkLimits({ int(width32), int(height32) }, limits)) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = refused;
        return nullptr;
    }
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Cairo keeps a pixel as one native 32-bit word, alpha in the high byte.
    if (kLittleEndian) {
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    } else {
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int width = static_cast<int>(width32);
    const int height = static_cast<int>(height32);
    surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        png_error(png, "out of memory");
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    state.rows.resize(height);
    for (int y = 0; y < height; ++y)
        state.rows[y] = pixels + std::size_t(y) * stride;
    png_read_image(png, state.rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (alpha)
        premultiply(pixels, width, height, stride);
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

std::optional<PixelSize> ImageDecoder::probe(std::span<const std::uint8_t> bytes)
{
    if (isPng(bytes)) {
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
            return std::nullopt;
        const auto width = bigEndian32(bytes.data() + 16), height = bigEndian32(bytes.data() + 20);
        if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
            return std::nullopt;
        return PixelSize { int(width), int(height) };
    }
    if (!isJpeg(bytes))
        return std::nullopt;
    // Walk the marker segments to the first frame header (SOF0..SOF15 but DHT, JPG, DAC).
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xff)
            return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        const int length = bigEndian16(bytes.data() + at + 2);
        if (length < 2)
            return std::nullopt;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            if (at + 9 > bytes.size())
                return std::nullopt;
            return PixelSize { bigEndian16(bytes.data() + at + 7), bigEndian16(bytes.data() + at + 5) };
        }
        at += 2 + std::size_t(length);
    }
    return std::nullopt;
}

Result<Image::Pointer> ImageDecoder::decode(std::span<const std::uint8_t> bytes, double scale, std::optional<PixelSize> cover,
    const ImageDecodeLimits& limits)
{
    if (!isPng(bytes) && !isJpeg(bytes))
        return decodeError(NotAnImage, "The data is not a PNG or JPEG image.");
    // Refuse by the header before any decoder allocates for it.
    if (auto size = probe(bytes))
        if (auto refused = checkLimits(*size, limits))
            return *refused;
    std::optional<Error> error;
    cairo_surface_t* surface = isPng(bytes) ? decodePng(bytes, limits, error) : decodeJpeg(bytes, cover, limits, error);
    if (!surface)
        return *error;
    return Image::Pointer(std::make_shared<Image>(surface, scale));
}

Result<Image::Pointer> ImageDecoder::decodeToFill(std::span<const std::uint8_t> bytes, Size target, double scale,
    const ImageDecodeLimits& limits)
{
    const PixelSize pixels { std::max(1, int(std::lround(target.width * scale))), std::max(1, int(std::lround(target.height * scale))) };
    auto decoded = decode(bytes, scale, pixels, limits);
    if (!decoded)
        return decoded;
    const Image::Pointer& image = *decoded;
    if (image->pixelWidth() == pixels.width && image->pixelHeight() == pixels.height)
        return decoded;
    const double factor = std::max(double(pixels.width) / image->pixelWidth(), double(pixels.height) / image->pixelHeight());
    // After DCT scaling what is left is a reduction by less than half, where bilinear
    // sampling loses nothing and costs a fraction of the box filter.
    if (factor < 0.5 || factor > 1)
        return image->imageByScalingAspectFill(target, scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, (pixels.width - image->pixelWidth() * factor) / 2, (pixels.height - image->pixelHeight() * factor) / 2);
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (cairo_image_surface_get_format(image->surface()) == CAIRO_FORMAT_ARGB32) {
        // Keep transparency: redo in ARGB32 (rare for thumbnails, which are JPEGs).
        cairo_surface_destroy(surface);
        return image->imageByScalingAspectFill(target, scale);
    }
    return Image::Pointer(std::make_shared<Image>(surface, scale));
}

} // namespace platform::ui
