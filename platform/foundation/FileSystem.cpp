#include "platform/foundation/FileSystem.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kFileSystemDomain = "FileSystem";

Error posixError(const std::string& what, const std::filesystem::path& path)
{
    const int code = errno;
    return Error(kFileSystemDomain, code, what + " " + path.string() + ": " + std::strerror(code));
}

// The tag that tar --exclude-caches, borg, restic and other backup tools honour: a
// directory holding this file (with this exact first line) is left out of backups.
constexpr const char* kCacheDirectoryTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This file is a cache directory tag created by Kinora.\n"
    "# For information about cache directory tags, see https://bford.info/cachedir/\n";

// The freedesktop.org extended attribute that asks backup tools to skip a file.
constexpr const char* kBackupAttribute = "user.xdg.robots.backup";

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

bool addSkipBackupAttribute(const std::filesystem::path& item)
{
    std::error_code error;
    if (!std::filesystem::exists(item, error))
        return false;
    auto fail = [&](const std::string& reason) {
        logLine(formatPlaceholders("Error excluding %@ from backup %@", { item.filename().string(), reason }));
        return false;
    };
    // Directories get the cache-directory tag, which backup tools read without any
    // file-system support; every item also gets the extended attribute where the file
    // system keeps them. A directory is marked when its tag is written, a file when its
    // attribute is set.
    const bool isDirectory = std::filesystem::is_directory(item, error);
    if (isDirectory) {
        const auto tag = item / "CACHEDIR.TAG";
        if (!std::filesystem::exists(tag, error)) {
            if (auto written = writeFileAtomically(tag, kCacheDirectoryTag); !written)
                return fail(written.error().localizedDescription());
        }
    }
    const char value[] = "false";
    if (::setxattr(item.c_str(), kBackupAttribute, value, sizeof value - 1, 0) != 0 && !isDirectory)
        return fail(std::strerror(errno));
    return true;
}


} // namespace platform
