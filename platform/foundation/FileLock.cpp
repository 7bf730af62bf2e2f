/*
 * Takes an exclusive flock on a lock file, either waiting for it or not, and holds it through the
 * owning FileLock's descriptor. Both public entry points go through lock(), and the destructor
 * releases the lock by closing the descriptor.
 */
#include "platform/foundation/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

Result<FileLock> FileLock::acquire(const std::filesystem::path& lockFile)
{
    auto taken = lock(lockFile, true);
    if (!taken)
        return taken.error();
    // With wait set, lock never yields an empty optional, so the double dereference always finds a
    // lock.
    return std::move(**taken);
}

Result<std::optional<FileLock>> FileLock::tryAcquire(const std::filesystem::path& lockFile)
{
    return lock(lockFile, false);
}

Result<std::optional<FileLock>> FileLock::lock(const std::filesystem::path& lockFile, bool wait)
{
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int code = errno;
        return Error("FileSystem", code, "Cannot open the lock file " + lockFile.string() + ": " + std::strerror(code));
    }
    // From here held owns fd, so every return below either closes it or hands it to the caller.
    FileLock held(fd);
    while (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Contention in non-blocking mode is not an error: the caller gets an empty optional and
        // the file stays unlocked.
        if (errno == EWOULDBLOCK && !wait)
            return std::optional<FileLock>();
        const int code = errno;
        return Error("FileSystem", code, "Cannot lock " + lockFile.string() + ": " + std::strerror(code));
    }
    return std::optional<FileLock>(std::move(held));
}

FileLock::~FileLock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
