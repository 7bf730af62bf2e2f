#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <string>

namespace sim {

// Small real JPEG pictures for thumbnails and icons, drawn from a key so the same key
// always gives the same bytes. Encoded with libjpeg.
class JpegImage {
public:
    static platform::Result<std::string> encode(int width, int height, std::uint64_t key);
};

} // namespace sim
