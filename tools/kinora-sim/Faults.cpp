#include "tools/kinora-sim/Faults.h"

namespace sim {

void Faults::set(const std::string& videoId, FaultMode mode)
{
    std::lock_guard lock(m_mutex);
    m_perVideo[videoId] = mode;
}

void Faults::setGlobal(FaultMode mode)
{
    std::lock_guard lock(m_mutex);
    m_global = mode;
}

void Faults::clear()
{
    std::lock_guard lock(m_mutex);
    m_perVideo.clear();
    m_global.reset();
}

std::optional<FaultMode> Faults::use(std::optional<FaultMode>& slot)
{
    if (!slot)
        return std::nullopt;
    const auto mode = *slot;
    if (slot->times) {
        if (*slot->times <= 0) {
            slot.reset();
            return std::nullopt;
        }
        if (--*slot->times == 0)
            slot.reset();
    }
    return mode;
}

std::optional<FaultMode> Faults::take(std::string_view videoId)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_perVideo.find(videoId);
    if (found != m_perVideo.end() && found->second) {
        auto mode = use(found->second);
        if (!found->second)
            m_perVideo.erase(found);
        return mode;
    }
    return use(m_global);
}

} // namespace sim
