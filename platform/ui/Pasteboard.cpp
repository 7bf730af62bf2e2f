/*
 * Keeps one process-wide clipboard whose string, URL and change count are guarded by a mutex, and
 * can mirror them to a desktop clipboard. Each method copies the shared_ptr to the attached
 * clipboard under the lock. It then calls read or write after releasing the lock, so a slow
 * desktop call never holds the mutex. A detach during the call also leaves the copied clipboard
 * alive.
 */
#include "platform/ui/Pasteboard.h"

namespace platform::ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    // A function-local static, built on first use with thread-safe initialization.
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setSystemClipboard(std::shared_ptr<const SystemClipboard> system)
{
    std::lock_guard lock(m_mutex);
    m_system = std::move(system);
}

std::optional<std::string> Pasteboard::string() const
{
    std::shared_ptr<const SystemClipboard> system;
    {
        std::lock_guard lock(m_mutex);
        system = m_system;
        // With no desktop clipboard, the in-process string is the answer.
        if (!system)
            return m_string;
    }
    // Another program may have copied since: the desktop's clipboard is the truth.
    return system->read();
}

void Pasteboard::setString(std::string s)
{
    std::shared_ptr<const SystemClipboard> system;
    {
        std::lock_guard lock(m_mutex);
        m_string = s;
        // Counted on every set, even when the new string equals the old.
        ++m_changeCount;
        system = m_system;
    }
    if (system)
        system->write(s);
}

std::optional<std::string> Pasteboard::url() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

void Pasteboard::setURL(std::string u)
{
    std::shared_ptr<const SystemClipboard> system;
    {
        std::lock_guard lock(m_mutex);
        m_url = u;
        // A URL also becomes the string, so pasting as text gives the link.
        m_string = u;
        ++m_changeCount;
        system = m_system;
    }
    if (system)
        system->write(u);
}

int Pasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

} // namespace platform::ui
