#include "tools/kinora-sim/JpegImage.h"

#include "tools/kinora-sim/Random.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace sim {

namespace {

// libjpeg reports errors by calling error_exit, which by default ends the process; this
// one jumps back to encode() instead.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Owns the compressor and the memory destination buffer libjpeg allocates.
struct Compressor {
    jpeg_compress_struct info {};
    unsigned char* buffer { nullptr };
    unsigned long size { 0 };
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

// The scan script of a one-component picture that sends every bit of every coefficient
// in a scan of its own: each coefficient first at its highest point transform, then one
// refinement scan per lower bit.
std::vector<jpeg_scan_info> everyBitApart()
{
    constexpr int kHighestBit = 10; // the largest point transform libjpeg takes for 8-bit data
    std::vector<jpeg_scan_info> script;
    for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
        for (int bit = kHighestBit; bit >= 0; --bit) {
            jpeg_scan_info scan {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = coefficient;
            scan.Se = coefficient;
            scan.Ah = bit == kHighestBit ? 0 : bit + 1;
            scan.Al = bit;
            script.push_back(scan);
        }
    }
    return script;
}

} // namespace

platform::Result<std::string> JpegImage::encode(int width, int height, std::uint64_t key, Scans scans)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return platform::Error("kinora-sim", 2, "unsupported image size");

    Random random(key);
    const int r1 = static_cast<int>(random.below(256)), g1 = static_cast<int>(random.below(256)), b1 = static_cast<int>(random.below(256));
    const int r2 = static_cast<int>(random.below(256)), g2 = static_cast<int>(random.below(256)), b2 = static_cast<int>(random.below(256));
    const int stripe = 4 + static_cast<int>(random.below(12));
    const bool grey = scans == Scans::EveryBitApart;
    const int components = grey ? 1 : 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    const std::vector<jpeg_scan_info> script = grey ? everyBitApart() : std::vector<jpeg_scan_info> {};

    // Declared before setjmp so that nothing with a destructor is skipped by the jump.
    Compressor compressor;
    ErrorManager errors {};
    compressor.info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    if (setjmp(errors.jump))
        return platform::Error("kinora-sim", 3, "JPEG encoding failed");

    jpeg_create_compress(&compressor.info);
    jpeg_mem_dest(&compressor.info, &compressor.buffer, &compressor.size);
    compressor.info.image_width = static_cast<JDIMENSION>(width);
    compressor.info.image_height = static_cast<JDIMENSION>(height);
    compressor.info.input_components = components;
    compressor.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&compressor.info);
    jpeg_set_quality(&compressor.info, 70, TRUE);
    if (scans == Scans::Progressive)
        jpeg_simple_progression(&compressor.info);
    if (grey) {
        compressor.info.scan_info = script.data();
        compressor.info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&compressor.info, TRUE);
    while (compressor.info.next_scanline < compressor.info.image_height) {
        const int y = static_cast<int>(compressor.info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // A diagonal gradient between two colours with darker stripes.
            const int t = (x * 255 / width + y * 255 / height) / 2;
            const bool dark = ((x + y) / stripe) % 5 == 0;
            auto* pixel = &row[static_cast<std::size_t>(x) * 3];
            pixel[0] = static_cast<unsigned char>((r1 * (255 - t) + r2 * t) / 255 / (dark ? 2 : 1));
            pixel[1] = static_cast<unsigned char>((g1 * (255 - t) + g2 * t) / 255 / (dark ? 2 : 1));
            pixel[2] = static_cast<unsigned char>((b1 * (255 - t) + b2 * t) / 255 / (dark ? 2 : 1));
        }
        if (grey) {
            for (int x = 0; x < width; ++x)
                row[static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(x) * 3 + 1];
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&compressor.info, rows, 1);
    }
    jpeg_finish_compress(&compressor.info);
    return std::string(reinterpret_cast<const char*>(compressor.buffer), compressor.size);
}

} // namespace sim
