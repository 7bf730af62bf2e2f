#pragma once

#include <cstdint>

namespace kinora {

// The download state of a cached video (KNVideo's `state`), as the store keeps it. The
// values are stored: they never change.
struct KNVideoState {
    enum : std::int32_t {
        Queued = 0,
        Downloading = 1,
        Finished = 2,
        Failed = 3,
        Paused = 4,
    };
};

} // namespace kinora
