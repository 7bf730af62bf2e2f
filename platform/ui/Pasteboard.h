#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::ui {

// The shared clipboard of the application (copy of a comment or a link). In-process
// unless a desktop clipboard is attached (the window shell attaches the display's while
// it runs); then strings go to and come from the desktop's clipboard.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    // The desktop's clipboard: read returns nullopt when it holds no text.
    struct SystemClipboard {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    // Attaches a desktop clipboard (or detaches with nullptr); its functions are called
    // on the thread that reads or writes the pasteboard, outside the lock.
    void setSystemClipboard(std::shared_ptr<const SystemClipboard>);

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
    std::shared_ptr<const SystemClipboard> m_system; // guarded by m_mutex
};

} // namespace platform::ui
