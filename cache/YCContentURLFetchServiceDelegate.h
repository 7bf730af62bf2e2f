#pragma once

#include "platform/foundation/Error.h"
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
    // The failure with why (kVideoInfoErrorDomain, the description in the user's terms).
    // The resolver calls this one; a delegate that needs no reason lets it forward.
    virtual void failedFetchVideoInfoWithError(const platform::Error&) { failedFetchVideoInfo(); }
};

} // namespace kinora
