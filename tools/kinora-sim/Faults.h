#pragma once

#include "tools/kinora-sim/FaultMode.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Fault modes of the media host, per video and for the whole server. A video's own
// fault wins over the server-wide one. Also the gates of held streams: a stream whose
// fault holds it waits at its hold point until the test releases the video. Safe to use
// from any thread.
class Faults {
public:
    void set(const std::string& videoId, FaultMode);
    void setGlobal(FaultMode);
    // Clears every fault and releases every held stream.
    void clear();

    // The fault for one stream request of the video, counting it as used.
    std::optional<FaultMode> take(std::string_view videoId);

    // The ticket of a stream that may hold: it waits until the video is released after
    // the ticket was taken.
    std::uint64_t holdTicket(std::string_view videoId);
    // Waits at the hold point; true once released, false when `stopping` turns true first
    // (looked at every few milliseconds).
    bool waitUntilReleased(std::string_view videoId, std::uint64_t ticket, const std::function<bool()>& stopping);
    // Lets the video's streams that hold now, or took their ticket before, go on.
    void release(const std::string& videoId);
    void releaseAll();
    // Streams of the video waiting at their hold point now.
    std::size_t heldCount(std::string_view videoId) const;

private:
    static std::optional<FaultMode> use(std::optional<FaultMode>& slot);

    struct Gate {
        std::uint64_t releases { 0 };
        std::size_t held { 0 };
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<std::string, std::optional<FaultMode>, std::less<>> m_perVideo; // guarded by m_mutex
    std::optional<FaultMode> m_global;                                       // guarded by m_mutex
    std::map<std::string, Gate, std::less<>> m_gates;                        // guarded by m_mutex
    std::uint64_t m_releasesOfAll { 0 };                                     // guarded by m_mutex
};

} // namespace sim
