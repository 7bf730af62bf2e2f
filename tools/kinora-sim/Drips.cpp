/*
 * Dripping path prefixes live under one mutex; matches() checks new answers against them, while
 * generation() tags running answers so that release() can end them.
 */
#include "tools/kinora-sim/Drips.h"

namespace sim {

void Drips::add(std::string pathPrefix)
{
    std::lock_guard lock(m_mutex);
    m_prefixes.push_back(std::move(pathPrefix));
}

void Drips::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_prefixes.clear();
        // Clearing only stops new answers from dripping; the changed generation is what makes
        // waitForNextByte() end the answers already dripping.
        ++m_generation;
    }
    m_changed.notify_all();
}

bool Drips::matches(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& prefix : m_prefixes) {
        if (path.starts_with(prefix))
            return true;
    }
    return false;
}

std::size_t Drips::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

} // namespace sim
