#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

// The addresses a page's <video> element offers, best first: its src attribute, or else
// its <source> children in order (a player takes the first that opens).
struct PageMediaElement {
    std::vector<std::string> candidates;
};

// The media elements of an HTML page, in document order, their addresses resolved against
// the page's address (or its <base href>). Only http and https addresses count: a page
// cannot make the player open local files. Elements left with no address are dropped.
std::vector<PageMediaElement> findPageMedia(std::string_view html, const std::string& pageURL);

} // namespace platform::web
