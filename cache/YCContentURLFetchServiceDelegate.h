#pragma once

#include "platform/foundation/Value.h"

#include <vector>

namespace kinora {

// Receives the outcome of a stream resolution, on the main thread: exactly one of the
// two per resolution.
class YCContentURLFetchServiceDelegate {
public:
    virtual ~YCContentURLFetchServiceDelegate() = default;
    // The stream info records, lowest quality first; at least one. The resolving thread
    // waits until this returns.
    virtual void didFetchVideoInfo(const std::vector<platform::Dictionary>& records) = 0;
    virtual void failedFetchVideoInfo() = 0;
};

} // namespace kinora
