#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <string>

namespace sim {

// Small real JPEG pictures for thumbnails and icons, drawn from a key so the same key
// always gives the same bytes. Encoded with libjpeg.
class JpegImage {
public:
    enum class Scans {
        Baseline, // one scan, as cameras and thumbnail servers write
        Progressive, // libjpeg's usual progression: ten scans
        // Grey, every bit of every coefficient in a scan of its own: a valid progression
        // of 704 scans, more than any encoder writes.
        EveryBitApart,
    };
    static platform::Result<std::string> encode(int width, int height, std::uint64_t key, Scans = Scans::Baseline);
};

} // namespace sim
