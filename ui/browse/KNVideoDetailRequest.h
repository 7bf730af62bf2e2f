#pragma once

#include "cache/KNHistoryVideo.h"
#include "platform/gdata/Entry.h"

#include <memory>
#include <string>

namespace kinora {

// What an opener hands the video detail screen: one of video, historyVideo, videoID or
// playlist names what to show (a history record or an ID has its entry fetched first;
// a playlist plays entry by entry from playlistStartIndex).
struct KNVideoDetailRequest {
    std::shared_ptr<const platform::gdata::Entry> video {};
    std::shared_ptr<const KNHistoryVideo> historyVideo {};
    std::string videoID {};
    std::shared_ptr<const platform::gdata::Entry> playlist {};
    bool autoPlay { true };
    int playlistStartIndex { 0 };
    bool authRequired { false };
};

} // namespace kinora
