#include "platform/ui/Pasteboard.h"

namespace platform::ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    std::lock_guard lock(m_mutex);
    return m_string;
}

void Pasteboard::setString(std::string s)
{
    std::lock_guard lock(m_mutex);
    m_string = std::move(s);
    ++m_changeCount;
}

std::optional<std::string> Pasteboard::url() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

void Pasteboard::setURL(std::string u)
{
    std::lock_guard lock(m_mutex);
    m_url = u;
    m_string = std::move(u);
    ++m_changeCount;
}

int Pasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

} // namespace platform::ui
