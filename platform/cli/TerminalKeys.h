#pragma once

#include "platform/foundation/FileDescriptor.h"

#include <atomic>
#include <functional>
#include <optional>
#include <termios.h>
#include <thread>

namespace platform::cli {

// Single key presses from a terminal, for the duration of this object: the terminal stops
// echoing and waiting for Return (restored when this goes), and every key read reaches the
// handler on the main run loop. Reads on a thread of its own. Does nothing when the input
// is not a terminal.
class TerminalKeys {
public:
    explicit TerminalKeys(std::function<void(char)> handler, int fd = 0);
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    bool active() const { return m_thread.joinable(); }

private:
    void read();

    int m_fd;
    std::function<void(char)> m_handler;
    std::optional<termios> m_saved;
    FileDescriptor m_wakeUp;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace platform::cli
