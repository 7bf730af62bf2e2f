/*
 * Keeps per-video and server-wide fault modes behind one mutex and hands one out per stream
 * request, spending a use of modes that carry a count. Held streams use a second, per-video gate.
 * A stream takes a ticket with holdTicket before it reaches its hold point. waitUntilReleased
 * returns once the video's release count plus the release-all count exceeds that ticket, so a
 * release that lands between ticket and wait still lets the stream through.
 */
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
    {
        std::lock_guard lock(m_mutex);
        m_perVideo.clear();
        m_global.reset();
    }
    releaseAll();
}

// A mode without times lasts until cleared. With times 2, two calls get the mode and the second
// empties the slot. A stored count of zero or less empties the slot and yields nothing.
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
    // The video's own entry wins. An entry that use empties is erased, and the server-wide slot is
    // spent only when the video has no live entry.
    if (found != m_perVideo.end() && found->second) {
        auto mode = use(found->second);
        if (!found->second)
            m_perVideo.erase(found);
        return mode;
    }
    return use(m_global);
}

std::uint64_t Faults::holdTicket(std::string_view videoId)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_gates.find(videoId);
    // A release of all counts for every video, so a ticket adds both counts.
    return m_releasesOfAll + (found == m_gates.end() ? 0 : found->second.releases);
}

bool Faults::waitUntilReleased(std::string_view videoId, std::uint64_t ticket, const std::function<bool()>& stopping)
{
    std::unique_lock lock(m_mutex);
    // No code here erases a gate, so this map iterator stays valid while the wait unlocks the
    // mutex.
    auto gate = m_gates.find(videoId);
    if (gate == m_gates.end())
        gate = m_gates.emplace(std::string(videoId), Gate {}).first;
    auto released = [&] { return m_releasesOfAll + gate->second.releases > ticket; };
    ++gate->second.held;
    // The timed wait lets `stopping` be polled, since nothing notifies the condition variable when
    // it turns true.
    while (!released() && !stopping())
        m_released.wait_for(lock, std::chrono::milliseconds(20));
    --gate->second.held;
    return released();
}

void Faults::release(const std::string& videoId)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_gates[videoId].releases;
    }
    // The notification is sent after the lock is dropped, so woken waiters can take it at once.
    m_released.notify_all();
}

void Faults::releaseAll()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releasesOfAll;
    }
    m_released.notify_all();
}

std::size_t Faults::heldCount(std::string_view videoId) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_gates.find(videoId);
    return found == m_gates.end() ? 0 : found->second.held;
}

} // namespace sim
