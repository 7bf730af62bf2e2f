// libFuzzer target: the media finder of the inline player on any page the web view may
// load (the watch page of the playback fallback among them). Nothing may crash, leak or
// hang, and what it hands the player is only what a player may open.

#include "platform/web/PageMedia.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

bool isWebAddress(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void check(std::string_view html, const std::string& pageURL)
{
    for (const auto& element : platform::web::findPageMedia(html, pageURL)) {
        // An element without an address is dropped; an address is never a local file,
        // a script or inline data.
        if (element.candidates.empty())
            __builtin_trap();
        for (const auto& candidate : element.candidates) {
            if (!isWebAddress(candidate) || candidate.find('\0') != std::string::npos)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    // The stand-in service's watch page on loopback, and a page whose own address is not
    // a web address (addresses relative to it must not become one of its files).
    check(html, "http://127.0.0.1:9/watch?v=abcdefghijk&autoplay=1");
    check(html, "file:///tmp/page.html");
    return 0;
}
