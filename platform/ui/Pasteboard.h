#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform::ui {

// The shared clipboard of the application (copy of a comment or a link). In-process;
// the window shell mirrors the string to the desktop's clipboard when it can.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(std::string);
    std::optional<std::string> url() const;
    void setURL(std::string);
    // Counts changes, so an observer can tell a new copy from an old one.
    int changeCount() const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_string; // guarded by m_mutex
    std::optional<std::string> m_url; // guarded by m_mutex
    int m_changeCount { 0 }; // guarded by m_mutex
};

} // namespace platform::ui
