#pragma once

#include "tools/kinora-sim/FaultMode.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Fault modes of the media host, per video and for the whole server. A video's own
// fault wins over the server-wide one. Safe to use from any thread.
class Faults {
public:
    void set(const std::string& videoId, FaultMode);
    void setGlobal(FaultMode);
    void clear();

    // The fault for one stream request of the video, counting it as used.
    std::optional<FaultMode> take(std::string_view videoId);

private:
    static std::optional<FaultMode> use(std::optional<FaultMode>& slot);

    std::mutex m_mutex;
    std::map<std::string, std::optional<FaultMode>, std::less<>> m_perVideo; // guarded by m_mutex
    std::optional<FaultMode> m_global;                                       // guarded by m_mutex
};

} // namespace sim
