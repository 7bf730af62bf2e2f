/*
 * Stores keychain items as private files. Item names are validated before any path is built. The
 * directory is created with mode 0700 and checked through lstat. Reads open with O_NOFOLLOW and
 * check the opened descriptor's owner and mode before returning its bytes. Writes go through an
 * atomic replace with mode 0600.
 */
#include "platform/auth/FileKeychainBackend.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::auth {

namespace {

constexpr const char* kFileKeychainBackendDomain = "Keychain";

// The code defaults to errno at the call, so call this right after the failing system call.
Error posixError(const std::string& what, const std::filesystem::path& path, int code = errno)
{
    return Error(kFileKeychainBackendDomain, code, what + " " + path.string() + ": " + std::strerror(code));
}

// Owned by this user and closed to group and others.
bool isPrivate(const struct stat& info)
{
    // Any group or other permission bit (mask 077) makes the file or directory not private, even
    // if it is only readable.
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

Result<std::filesystem::path> FileKeychainBackend::itemPath(const std::string& itemName) const
{
    // An item name becomes a file name, so it may not leave the directory.
    if (itemName.empty() || itemName == "." || itemName == ".." || itemName.find('/') != std::string::npos
        || itemName.find('\0') != std::string::npos || itemName[0] == '.')
        return Error(kFileKeychainBackendDomain, EINVAL, "Invalid keychain item name");
    return m_directory / itemName;
}

Status FileKeychainBackend::prepareDirectory() const
{
    // The created flag records whether this call made the directory, which decides whether the
    // observer runs.
    bool created = ::mkdir(m_directory.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) {
        if (errno != ENOENT)
            return posixError("Cannot create", m_directory);
        // ENOENT means a parent is missing. Parents are created with errors ignored, and the
        // second mkdir reports any real failure.
        std::error_code ignored;
        std::filesystem::create_directories(m_directory.parent_path(), ignored);
        created = ::mkdir(m_directory.c_str(), 0700) == 0;
        if (!created && errno != EEXIST)
            return posixError("Cannot create", m_directory);
    }
    struct stat info {};
    // lstat does not follow links, so a symlink in the directory's place fails the S_ISDIR check.
    if (::lstat(m_directory.c_str(), &info) != 0)
        return posixError("Cannot read", m_directory);
    if (!S_ISDIR(info.st_mode))
        return Error(kFileKeychainBackendDomain, ENOTDIR, m_directory.string() + " is not a directory");
    if (!isPrivate(info))
        return Error(kFileKeychainBackendDomain, EACCES, "Refusing to keep the sign-in in " + m_directory.string() + ": others can enter it (it must be mode 0700 and yours)");
    // An existing directory never triggers the observer; only one made by this call does.
    if (created && m_creationObserver)
        m_creationObserver(m_directory);
    return success();
}

Result<std::optional<std::string>> FileKeychainBackend::find(const std::string& itemName)
{
    auto path = itemPath(itemName);
    if (!path)
        return path.error();
    // O_NOFOLLOW makes open fail on a symlink item; only ENOENT counts as "no item".
    FileDescriptor fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return std::optional<std::string> {};
        return posixError("Cannot open", *path);
    }
    struct stat info {};
    // fstat checks the file that was actually opened, not whatever the path names afterwards.
    if (::fstat(fd.get(), &info) != 0)
        return posixError("Cannot read", *path);
    if (!S_ISREG(info.st_mode) || !isPrivate(info))
        return Error(kFileKeychainBackendDomain, EACCES, "Refusing to read " + path->string() + ": it must be a file only you can read (mode 0600)");

    std::string contents;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported.
            if (errno == EINTR)
                continue;
            return posixError("Cannot read", *path);
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return std::optional<std::string>(std::move(contents));
}

Status FileKeychainBackend::store(const std::string& itemName, const std::string& secret)
{
    auto path = itemPath(itemName);
    if (!path)
        return path.error();
    if (auto prepared = prepareDirectory(); !prepared)
        return prepared;
    // The directory is checked before every write, so a directory whose permissions were loosened
    // later makes storing fail.
    return writeFileAtomically(*path, secret, 0600);
}

Status FileKeychainBackend::remove(const std::string& itemName)
{
    auto path = itemPath(itemName);
    if (!path)
        return path.error();
    // Removing an item that does not exist succeeds, so removal can be repeated.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT)
        return posixError("Cannot remove", *path);
    return success();
}

std::string FileKeychainBackend::describe(const std::string& itemName) const
{
    // The name is not validated here; the result is only a description for messages.
    return "the file " + (m_directory / itemName).string();
}

} // namespace platform::auth
