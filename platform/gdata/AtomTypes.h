#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::gdata {

class Entry;

// atom:link. An activity's "#video" link carries the video entry inline when the feed
// was asked for with "inline" set to "true".
struct Link {
    std::string rel;
    std::string type;
    std::string href;
    std::shared_ptr<const Entry> inlineEntry;
};

// atom:author (name and uri).
struct Person {
    std::string name;
    std::string uri;
};

// media:thumbnail; width is absent when missing or not a sensible number.
struct Thumbnail {
    std::string url;
    std::optional<int> width;
};

// gd:feedLink.
struct FeedLink {
    std::string rel;
    std::string href;
    std::optional<std::int64_t> countHint;
};

} // namespace platform::gdata
