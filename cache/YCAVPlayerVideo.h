#pragma once

#include <memory>
#include <string>

namespace kinora {

class KNVideo;

// One entry of an offline play queue: what the player shows and the file it plays.
struct YCAVPlayerVideo {
    std::string thumbnailUrl; // a file URL of the cached thumbnail or the remote address
    std::string title;
    std::string author;
    std::shared_ptr<KNVideo> video;
    std::string contentURL; // file URL of the media file
};

} // namespace kinora
