#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kDomain = "FileSystem";

Error posixError(const std::string& what, const std::filesystem::path& path)
{
    const int code = errno;
    return Error(kDomain, code, what + " " + path.string() + ": " + std::strerror(code));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int close()
    {
        int result = 0;
        if (m_fd >= 0)
            result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

} // namespace

Status syncDirectory(const std::filesystem::path& directory)
{
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return posixError("Cannot open directory", directory);
    if (::fsync(fd.get()) != 0)
        return posixError("Cannot flush directory", directory);
    return success();
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode)
{
    const auto directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::random_device random;
    const auto temporary = directory / ("." + path.filename().string() + ".tmp" + std::to_string(random()));

    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return posixError("Cannot create", temporary);

    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            auto error = posixError("Cannot write", temporary);
            ::unlink(temporary.c_str());
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
        auto error = posixError("Cannot flush", temporary);
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto error = posixError("Cannot replace", path);
        ::unlink(temporary.c_str());
        return error;
    }
    return syncDirectory(directory);
}

} // namespace platform
