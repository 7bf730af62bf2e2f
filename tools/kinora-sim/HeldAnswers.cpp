/*
 * Holds back answers for paths that start with any prefix given to hold(), until release() clears
 * the prefixes and advances a generation counter. One mutex guards the prefixes, the counter and
 * the count of waiters. Waiters wake on the condition variable or every 20 ms to check stopping().
 */
#include "tools/kinora-sim/HeldAnswers.h"

#include <chrono>

namespace sim {

void HeldAnswers::hold(std::string pathPrefix)
{
    std::lock_guard lock(m_mutex);
    m_prefixes.push_back(std::move(pathPrefix));
}

void HeldAnswers::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_prefixes.clear();
        ++m_generation;
    }
    m_changed.notify_all();
}

void HeldAnswers::waitIfHeld(std::string_view path, const std::function<bool()>& stopping)
{
    std::unique_lock lock(m_mutex);
    bool held = false;
    for (const auto& prefix : m_prefixes)
        held = held || path.starts_with(prefix);
    if (!held)
        return;
    // A waiter watches the generation rather than the prefix list, so it still goes on when hold()
    // re-adds the same prefix straight after release().
    const auto generation = m_generation;
    ++m_waiting;
    while (m_generation == generation && !stopping())
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    --m_waiting;
}

std::size_t HeldAnswers::waitingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

} // namespace sim
