#pragma once

#include <cstdint>
#include <string>

namespace kinora {

// The fields of a video entry that outlive the feed: what the local store copies when it
// keeps a video (cached or watched). The conversion from the feed's entry type fills
// this; the store side starts here.
struct FeedVideoFields {
    std::string videoID;
    std::string title;
    std::string author;
    std::string thumbnailUrl;
    std::int64_t duration { 0 };
};

} // namespace kinora
