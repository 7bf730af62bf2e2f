#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace platform::cli {

// Turns SIGINT and SIGTERM into a call of the handler on the main run loop, for the
// lifetime of this object (the previous actions come back when it goes), so a command or
// the window can stop cleanly (a logout, `systemctl stop`, Ctrl-C). One at a time per
// process.
class InterruptSignal {
public:
    explicit InterruptSignal(std::function<void()> handler);
    ~InterruptSignal();
    InterruptSignal(const InterruptSignal&) = delete;
    InterruptSignal& operator=(const InterruptSignal&) = delete;

private:
    void read();

    std::function<void()> m_handler;
    int m_pipe[2] { -1, -1 };
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace platform::cli
