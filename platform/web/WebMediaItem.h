#pragma once

#include <string>

namespace platform::web {

// One piece of media a page would play, as a web view's inline player has it: the
// absolute address of the media (resolved against the page's address) and its length
// in seconds as the media itself reports it (probed, not taken from the page's text).
struct WebMediaItem {
    std::string url;
    double duration { 0.0 };
};

} // namespace platform::web
