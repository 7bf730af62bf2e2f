#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The per-user preferences store: a dictionary of property-list values kept in an XML
// property list. Safe to use from any thread; access to the dictionary is serialised.
//
// Several processes share the file (the window, a running download, a command in another
// terminal), so each writes only what it changed. Sets and removals stay pending in memory
// until synchronize(), which takes the lock file beside the store ("<file>.lock"), reads
// the file as it is now, applies this process's pending changes to it and replaces it
// atomically. A getter sees another process's write: it compares the file's identity
// (device, inode, size, modification and change times) with the one last read, one stat
// per call, and reads the file again only when it differs.
class UserDefaults {
public:
    // Loads the file if it exists. A file that cannot be read or parsed is renamed aside
    // under a name no earlier backup has (".corrupt", then ".corrupt.1", ".corrupt.2" …),
    // one line is logged, and the store starts empty.
    static std::shared_ptr<UserDefaults> open(std::filesystem::path file);

    // The store at the current Directories' preferences file, opened on first use.
    static UserDefaults& standardUserDefaults();
    // Tests and the command line choose the store explicitly.
    static void setStandardUserDefaults(std::shared_ptr<UserDefaults>);

    Value objectForKey(const std::string& key) const;
    Value valueForKey(const std::string& key) const { return objectForKey(key); }
    bool hasKey(const std::string& key) const;
    // A None value removes the key. A value the file cannot hold (see
    // PropertyList::checkValue) is refused: one line is logged, the store is left as it
    // was and the answer is false.
    bool setObject(Value, const std::string& key);
    void removeObject(const std::string& key);
    Dictionary dictionaryRepresentation() const;

    // Writes this process's pending changes into the file; returns whether they reached
    // the disk. On failure they stay pending for the next call.
    bool synchronize();

    const std::filesystem::path& file() const { return m_file; }
    std::filesystem::path lockFile() const;

private:
    // What tells one version of the file from another without reading it.
    struct FileStamp {
        bool exists { false };
        std::uint64_t device { 0 };
        std::uint64_t inode { 0 };
        std::int64_t size { 0 };
        std::int64_t modified { 0 }; // nanoseconds
        std::int64_t changed { 0 }; // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    // One read of the file: its stamp and its dictionary (nothing when unreadable, with
    // the reason in problem).
    struct Disk {
        FileStamp stamp;
        std::optional<Dictionary> values;
        std::string problem;
    };
    // A set (a value) or a removal (nothing), numbered in the order they were made.
    struct Change {
        std::optional<Value> value;
        std::uint64_t sequence { 0 };
    };

    explicit UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {}
    void load();
    static Disk readDisk(const std::filesystem::path&);
    static FileStamp stampOf(const std::filesystem::path&);
    static void apply(const std::map<std::string, Change>&, Dictionary&);
    // Moves an unreadable file out of the way; the caller holds the lock file.
    void setAside(const std::string& problem) const;
    // Reads the file again when another process replaced it.
    void refreshLocked() const;

    const std::filesystem::path m_file;
    std::mutex m_writeMutex; // orders concurrent synchronize() calls
    mutable std::mutex m_mutex;
    // The file as last read or written, with the pending changes applied.
    mutable Dictionary m_values; // guarded by m_mutex
    mutable FileStamp m_stamp; // guarded by m_mutex
    std::map<std::string, Change> m_pending; // guarded by m_mutex
    std::uint64_t m_sequence { 0 }; // guarded by m_mutex
};

} // namespace platform
