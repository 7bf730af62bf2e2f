/*
 * Keeps a preferences dictionary in memory and in a property-list file that other processes share.
 * open() builds the store, and load() reads the file once; a damaged file is set aside while the
 * lock file is held. Getters call refreshLocked(), which stats the file and reads it again only
 * when its FileStamp differs from m_stamp, then lays this process's pending changes back over the
 * result. Setters change m_values at once and record each key's latest change, with a rising
 * sequence number, in m_pending. synchronize() copies those changes, merges them into the file as
 * read under the lock file, writes atomically and drops only the changes it wrote.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Guards g_standard, which standardUserDefaults() fills on first use and setStandardUserDefaults()
// replaces.
std::mutex g_standardMutex;
std::shared_ptr<UserDefaults> g_standard;

// Whole nanoseconds, so two writes within the same second still stamp differently: 2 s and 5 ns
// give 2000000005.
std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Closes the descriptor on every return path of readDisk(). A failed open leaves -1 with errno
// still as open() set it, because the destructor then skips close().
class ReadDescriptor {
public:
    explicit ReadDescriptor(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// The constructor is private, so the object is made with new rather than make_shared; the values
// are loaded before any caller sees the store.
std::shared_ptr<UserDefaults> UserDefaults::open(std::filesystem::path file)
{
    std::shared_ptr<UserDefaults> defaults(new UserDefaults(std::move(file)));
    defaults->load();
    return defaults;
}

// Appends to the whole name rather than replacing the extension: prefs.plist gives
// prefs.plist.lock.
std::filesystem::path UserDefaults::lockFile() const
{
    auto path = m_file;
    path += ".lock";
    return path;
}

// A file that cannot be stat'ed gives a stamp whose exists is false; two such stamps compare
// equal, so a file that stays missing is not read again.
UserDefaults::FileStamp UserDefaults::stampOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return { true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim) };
}

UserDefaults::Disk UserDefaults::readDisk(const std::filesystem::path& path)
{
    // One descriptor for the stamp and the contents, so the stamp belongs to what was read
    // even when another process replaces the file meanwhile.
    Disk disk;
    ReadDescriptor fd(path);
    if (fd.get() < 0) {
        // A missing file is not a problem: it reads as an empty dictionary, with a stamp whose
        // exists is false.
        if (errno == ENOENT) {
            disk.values = Dictionary {};
            return disk;
        }
        // Any other open failure leaves values unset, with the reason given, and callers treat it
        // like a file that does not parse.
        disk.problem = std::strerror(errno);
        return disk;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        disk.problem = std::strerror(errno);
        return disk;
    }
    disk.stamp = { true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim) };
    std::string contents;
    // The size only reserves space; the loop reads until read() returns 0, whatever stat reported.
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            disk.problem = std::strerror(errno);
            return disk;
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    // A root that parses but is not a dictionary is refused as well, so values holds a dictionary
    // only when the whole file was usable.
    auto parsed = PropertyList::parse(contents);
    if (!parsed)
        disk.problem = parsed.error().localizedDescription();
    else if (!parsed->asDictionary())
        disk.problem = "the root is not a dictionary";
    else
        disk.values = std::move(*parsed->asDictionary());
    return disk;
}

// Each key holds only its latest change, because setters overwrite m_pending[key]. A removal
// erases the key even when the dictionary never had it.
void UserDefaults::apply(const std::map<std::string, Change>& changes, Dictionary& values)
{
    for (const auto& [key, change] : changes) {
        if (change.value)
            values[key] = *change.value;
        else
            values.erase(key);
    }
}

void UserDefaults::load()
{
    auto disk = readDisk(m_file);
    if (!disk.values) {
        // Decided under the lock: another process may have replaced the file since.
        std::error_code ignored;
        std::filesystem::create_directories(m_file.parent_path(), ignored);
        auto lock = FileLock::acquire(lockFile());
        disk = readDisk(m_file);
        // The file is set aside only while the lock file is held; without the lock a damaged file
        // stays in place and the store starts empty. The read after a successful rename finds no
        // file and so gives an empty dictionary.
        if (!disk.values && lock) {
            setAside(disk.problem);
            disk = readDisk(m_file);
        }
    }
    std::lock_guard guard(m_mutex);
    m_values = disk.values ? std::move(*disk.values) : Dictionary {};
    m_stamp = disk.stamp;
}

void UserDefaults::setAside(const std::string& problem) const
{
    // Every damaged version is kept: a later one never overwrites an earlier backup.
    std::error_code error;
    std::filesystem::path aside;
    // Takes the first name that does not exist: with prefs.plist.corrupt and prefs.plist.corrupt.1
    // present, the file becomes prefs.plist.corrupt.2. An error from exists(), or passing 100000,
    // ends the search with no name.
    for (int number = 0;; ++number) {
        aside = m_file;
        aside += number == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(number);
        if (!std::filesystem::exists(aside, error) && !error)
            break;
        if (error || number > 100000) {
            aside.clear();
            break;
        }
    }
    if (!aside.empty())
        std::filesystem::rename(m_file, aside, error);
    const bool kept = !aside.empty() && !error;
    logLine("Preferences file " + m_file.string() + " is unreadable (" + problem + "); " + (kept ? "kept as " + aside.string() : std::string("could not keep it aside"))
        + ", starting with defaults");
}

// Every getter calls this with m_mutex held; when nothing changed it costs one stat.
void UserDefaults::refreshLocked() const
{
    const FileStamp now = stampOf(m_file);
    if (now == m_stamp)
        return;
    auto disk = readDisk(m_file);
    // An unreadable file (only another program writes one) leaves the values as they
    // were; synchronize() keeps it aside before it writes.
    if (disk.values) {
        m_values = std::move(*disk.values);
        // This process's unsynchronized sets and removals are laid over the new contents, so they
        // still win over another process's write.
        apply(m_pending, m_values);
    }
    // An unreadable new file still has its stamp recorded, so it is not read again on every call
    // until it changes once more.
    m_stamp = disk.values ? disk.stamp : now;
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard)
        g_standard = open(Directories::current().preferencesFile);
    return *g_standard;
}

void UserDefaults::setStandardUserDefaults(std::shared_ptr<UserDefaults> defaults)
{
    std::lock_guard lock(g_standardMutex);
    g_standard = std::move(defaults);
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
    return {};
}

bool UserDefaults::hasKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    return m_values.contains(key);
}

bool UserDefaults::setObject(Value value, const std::string& key)
{
    if (value.isNone()) {
        removeObject(key);
        return true;
    }
    // Refused here, so a pending change can always be written.
    if (auto checked = PropertyList::checkValue(Value(Dictionary { { key, value } })); !checked) {
        logLine("Preferences: refused to store \"" + key + "\": " + checked.error().localizedDescription());
        return false;
    }
    // m_values changes at once, so this process sees the value before synchronize(); the sequence
    // number decides which synchronize() may clear the change.
    std::lock_guard lock(m_mutex);
    m_values[key] = value;
    m_pending[key] = { std::move(value), ++m_sequence };
    return true;
}

void UserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
    // A removal is a pending change too, so synchronize() erases the key from the file even if
    // another process wrote it there.
    m_pending[key] = { std::nullopt, ++m_sequence };
}

Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    return m_values;
}

bool UserDefaults::synchronize()
{
    // m_mutex is held only for the short copies, so getters and setters are not blocked during the
    // file work.
    std::lock_guard writeLock(m_writeMutex);
    std::map<std::string, Change> changes;
    std::uint64_t upTo = 0;
    Dictionary known;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return true;
        changes = m_pending;
        // Changes made after this snapshot carry higher numbers than upTo and survive the clearing
        // at the end.
        upTo = m_sequence;
        known = m_values;
    }

    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    auto fileLock = FileLock::acquire(lockFile());
    if (!fileLock)
        return false;
    auto disk = readDisk(m_file);
    Dictionary merged;
    if (disk.values) {
        // A missing file gives an empty dictionary and a stamp whose exists is false. A set of
        // changes that only removes keys therefore still writes the file instead of taking the
        // shortcut below.
        merged = *disk.values;
        apply(changes, merged);
        // The file says so already (a launch sets the same values again): writing it
        // again would only cost the syncs.
        if (disk.stamp.exists && merged == *disk.values) {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_pending, [upTo](const auto& entry) { return entry.second.sequence <= upTo; });
            m_values = std::move(merged);
            apply(m_pending, m_values);
            m_stamp = disk.stamp;
            return true;
        }
    } else {
        // Nothing of the damaged file can be merged; what this process knows is the best
        // there is, and the damaged file is kept.
        setAside(disk.problem);
        merged = std::move(known);
    }

    auto document = PropertyList::serialize(Value(merged));
    if (!document) {
        logLine("Preferences: not written: " + document.error().localizedDescription());
        return false;
    }
    // Never replace the file with one the reader would refuse.
    if (auto reread = PropertyList::parse(*document); !reread) {
        logLine("Preferences: not written: " + reread.error().localizedDescription());
        return false;
    }
    if (!writeFileAtomically(m_file, *document, 0600))
        return false;
    // Recording the stamp of this write keeps the next getter from reading back the file it just
    // wrote.
    const FileStamp written = stampOf(m_file);

    std::lock_guard lock(m_mutex);
    // Changes made while this write was under way stay pending.
    std::erase_if(m_pending, [upTo](const auto& entry) { return entry.second.sequence <= upTo; });
    m_values = std::move(merged);
    // Example: with upTo 5, a setObject() numbered 6 that was made during the write stays in
    // m_pending and is laid over the merged values again.
    apply(m_pending, m_values);
    m_stamp = written;
    return true;
}

} // namespace platform
