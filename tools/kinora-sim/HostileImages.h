#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Answers that claim to be pictures and are not fit to show, for the thumbnail loader's
// defences ("/hostile/NAME"):
//   html.jpg       an HTML error page served as image/jpeg
//   truncated.jpg  the first half of a real JPEG
//   empty.jpg      a zero-byte body with status 200
//   huge.jpg       a real JPEG whose frame header announces 30000 x 30000 pixels
//   bomb.png       a PNG announcing 25000 x 25000 pixels over a small stream of zeros
//   text-bomb.png  a 1 x 1 PNG with a compressed text chunk that inflates to 64 MiB
//   repeated-scan.jpg  a progressive JPEG that repeats its last scan 4000 times
//   many-scans.jpg a valid progressive JPEG of 704 scans, every bit of every coefficient apart
//   good.png       a sound 64 x 48 PNG with transparency (for comparison)
class HostileImages {
public:
    struct Answer {
        std::string body;
        std::string contentType;
    };
    static std::optional<Answer> named(std::string_view name);
};

} // namespace sim
