/*
 * Forwards SIGINT and SIGTERM to the handler on the main run loop through a self-pipe. The signal
 * handler writes one byte, and a reader thread turns each byte into a posted call.
 */
#include "platform/cli/InterruptSignal.h"

#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::cli {

namespace {

// Write end of the pipe, read by the signal handler, which gets no context. It is -1 while no
// instance is live.
std::atomic<int> g_writeEnd { -1 };

void onSignal(int)
{
    // Only async-signal-safe work here: one byte into the pipe.
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const char byte = 's';
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

} // namespace

InterruptSignal::InterruptSignal(std::function<void()> handler)
    : m_handler(std::move(handler))
{
    // If the pipe cannot be made, no signal action is installed and no thread starts.
    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        return;
    g_writeEnd = m_pipe[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    m_thread = std::thread([this] { read(); });
}

InterruptSignal::~InterruptSignal()
{
    if (m_pipe[0] < 0)
        return;
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    // Set before the wake byte is written, so the reader returns instead of posting the handler.
    m_stopping = true;
    const char byte = 'x';
    [[maybe_unused]] const auto written = ::write(m_pipe[1], &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    g_writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void InterruptSignal::read()
{
    char byte = 0;
    while (::read(m_pipe[0], &byte, 1) == 1) {
        if (m_stopping)
            return;
        // The handler is copied for each signal, so the posted call does not reach into this
        // object.
        auto handler = m_handler;
        RunLoop::performOnMain([handler] { handler(); });
    }
}

} // namespace platform::cli
