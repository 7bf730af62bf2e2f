/*
 * Watches one directory through inotify on a worker thread and posts a handler to the main run
 * loop when a named file in it changes. watch creates the inotify descriptor and a stop pipe,
 * returning an Error carrying errno on failure, and the constructor then starts the worker. The
 * worker polls both descriptors, drains every queued event and coalesces a burst into at most one
 * pending post through the shared posted flag. The destructor writes to the pipe and joins the
 * worker.
 */
#include "platform/foundation/FileChangeMonitor.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* kFileChangeMonitorDomain = "FileChangeMonitor";
} // namespace

Result<std::unique_ptr<FileChangeMonitor>> FileChangeMonitor::watch(const std::filesystem::path& directory, std::set<std::string> fileNames,
    std::function<void()> changed)
{
    // Non-blocking, so the drain loop in work ends with EAGAIN instead of waiting once the queue
    // is empty.
    FileDescriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!inotify.isValid())
        return Error(kFileChangeMonitorDomain, errno, std::string("Cannot watch files: ") + std::strerror(errno));
    if (::inotify_add_watch(inotify.get(), directory.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0)
        return Error(kFileChangeMonitorDomain, errno, "Cannot watch " + directory.string() + ": " + std::strerror(errno));
    int pipe[2];
    // On these early returns the inotify descriptor is closed by its owner.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return Error(kFileChangeMonitorDomain, errno, std::string("Cannot make the monitor's stop pipe: ") + std::strerror(errno));
    return std::unique_ptr<FileChangeMonitor>(new FileChangeMonitor(std::move(inotify), FileDescriptor(pipe[0]), FileDescriptor(pipe[1]),
        std::move(fileNames), std::move(changed)));
}

FileChangeMonitor::FileChangeMonitor(FileDescriptor inotify, FileDescriptor stopRead, FileDescriptor stopWrite, std::set<std::string> fileNames,
    std::function<void()> changed)
    : m_inotify(std::move(inotify))
    , m_stopRead(std::move(stopRead))
    , m_stopWrite(std::move(stopWrite))
    , m_fileNames(std::move(fileNames))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->changed = std::move(changed);
    // The worker reads members through this, so it is started only after all of them are
    // initialized.
    m_worker = std::thread([this] { work(); });
}

FileChangeMonitor::~FileChangeMonitor()
{
    const char stop = 1;
    // Retries only when a signal interrupts the write; the byte makes the pipe readable and the
    // worker returns.
    while (::write(m_stopWrite.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    if (m_worker.joinable())
        m_worker.join();
}

void FileChangeMonitor::work()
{
    // Room for 16 events that each carry the longest possible name; the alignment lets events be
    // read in place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (true) {
        pollfd waits[2] = { { m_inotify.get(), POLLIN, 0 }, { m_stopRead.get(), POLLIN, 0 } };
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop takes precedence: file events still queued at that point are not reported.
        if (waits[1].revents)
            return;
        bool relevant = false;
        while (true) {
            const ssize_t length = ::read(m_inotify.get(), buffer, sizeof buffer);
            // Zero or an error, including EAGAIN once the queue is drained, ends the drain.
            if (length <= 0)
                break; // EAGAIN: all read
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // A queue overflow means events were lost, so it counts as a change; events with
                // no name concern the watched directory itself.
                if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && m_fileNames.contains(event->name)))
                    relevant = true;
                // Each record is the fixed header followed by len bytes of padded name.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // One post at a time: a burst of writes (a commit touches the file several times)
        // is one look at the file.
        if (relevant && !m_shared->posted.exchange(true)) {
            // The lambda owns the Shared through shared_ptr, so it stays valid if the monitor is
            // destroyed first; posted is cleared before the handler runs, so a change during the
            // handler posts again.
            RunLoop::performOnMain([shared = m_shared] {
                shared->posted = false;
                if (shared->changed)
                    shared->changed();
            });
        }
    }
}

} // namespace platform
