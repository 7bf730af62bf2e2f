#pragma once

#include "tools/kinora-sim/RecordedRequest.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace sim {

// The most recent requests the server received, oldest first. Bounded so that a long
// run (or a hostile client) cannot grow it without limit. Safe from any thread.
class RequestLog {
public:
    static constexpr std::size_t kMaxEntries = 2000;
    static constexpr std::size_t kMaxBodyBytes = 16 * 1024;

    void add(RecordedRequest);
    std::vector<RecordedRequest> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<RecordedRequest> m_entries; // guarded by m_mutex
};

} // namespace sim
