#pragma once

#include "cache/StoreServices.h"
#include "cache/YCAVPlayerVideo.h"
#include "platform/foundation/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace kinora {

// What `kinora play` plays: the videos named by ID or link, a folder in its order, a
// playlist in its order, or else the whole library; of them, the finished downloads (a
// single video also while it downloads).
struct PlayQueueRequest {
    std::vector<std::string> ids;
    std::optional<std::string> folder;
    std::optional<std::string> playlist;
};

// The error's code is the exit status: 2 for a request that cannot be right (bad IDs,
// two sources), 1 for one the library cannot serve (no such video, folder or playlist,
// nothing playable).
platform::Result<std::vector<YCAVPlayerVideo>> playQueue(const StoreServices&, const PlayQueueRequest&);

} // namespace kinora
