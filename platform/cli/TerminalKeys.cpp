/*
 * Switches a terminal to unechoed, key-at-a-time input and relays each key to the main run loop
 * from a polling thread. An eventfd wakes that thread on destruction so it can be joined before
 * the saved settings are restored.
 */
#include "platform/cli/TerminalKeys.h"

#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::cli {

TerminalKeys::TerminalKeys(std::function<void(char)> handler, int fd)
    : m_fd(fd)
    , m_handler(std::move(handler))
{
    // When the input is not a terminal or its settings cannot be read, there is no thread and no
    // saved state.
    if (!::isatty(m_fd))
        return;
    termios attributes {};
    if (::tcgetattr(m_fd, &attributes) != 0)
        return;
    m_saved = attributes;
    // Keys one at a time, unechoed; Ctrl-C arrives as a key so the terminal is restored.
    attributes.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG));
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    ::tcsetattr(m_fd, TCSANOW, &attributes);
    // Non-blocking eventfd that the destructor writes to break the reader out of poll.
    m_wakeUp = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    m_thread = std::thread([this] { read(); });
}

TerminalKeys::~TerminalKeys()
{
    m_stopping = true;
    if (m_wakeUp.isValid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wakeUp.get(), &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_saved)
        ::tcsetattr(m_fd, TCSANOW, &*m_saved);
}

void TerminalKeys::read()
{
    while (!m_stopping) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wakeUp.get(), POLLIN, 0 } };
        // EINTR retries the poll; any other poll error ends reading.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A wake-up wins over any pending key.
        if (fds[1].revents & POLLIN)
            break;
        // A hang-up or error on the terminal ends the thread instead of spinning.
        if (fds[0].revents & (POLLHUP | POLLERR))
            break;
        char key = 0;
        if (!(fds[0].revents & POLLIN) || ::read(m_fd, &key, 1) != 1)
            continue;
        RunLoop::performOnMain([handler = m_handler, key] { handler(key); });
    }
}

} // namespace platform::cli
