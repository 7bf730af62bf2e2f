#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>

namespace platform {

// An exclusive advisory lock (flock) on a lock file, held for the life of the object.
// Other processes, and other descriptors of this process, that lock the same file wait
// until it is released. The lock file itself is never removed: removing it would let
// two holders lock two different files of the same name.
class FileLock {
public:
    // Creates the lock file (mode 0600) when missing and waits until the lock is granted.
    static Result<FileLock> acquire(const std::filesystem::path& lockFile);
    // Takes the lock when it is free; nothing when another holder has it. Never waits.
    static Result<std::optional<FileLock>> tryAcquire(const std::filesystem::path& lockFile);

    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    static Result<std::optional<FileLock>> lock(const std::filesystem::path&, bool wait);

    int m_fd;
};

} // namespace platform
