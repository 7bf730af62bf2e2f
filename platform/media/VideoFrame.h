#pragma once

#include <cstdint>
#include <vector>

namespace platform::media {

// One decoded picture in Cairo's RGB24 layout: 32 bits a pixel, native-endian 0xXXRRGGBB,
// the top byte unused (pictures are opaque). Writing 0xFF there, as ARGB32, is fine too.
struct VideoFrame {
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    std::vector<std::uint8_t> pixels;
    // Increases with every new frame of a player.
    std::uint64_t serial { 0 };
};

} // namespace platform::media
