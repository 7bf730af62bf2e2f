#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// The per-user preferences store: a dictionary of property-list values kept in an XML
// property list. Safe to use from any thread; access to the dictionary is serialised.
// Writes stay in memory until synchronize().
class UserDefaults {
public:
    // Loads the file if it exists. A file that cannot be read or parsed is renamed
    // aside (".corrupt" suffix), one line is logged, and the store starts empty.
    static std::shared_ptr<UserDefaults> open(std::filesystem::path file);

    // The store at the current Directories' preferences file, opened on first use.
    static UserDefaults& standardUserDefaults();
    // Tests and the command line choose the store explicitly.
    static void setStandardUserDefaults(std::shared_ptr<UserDefaults>);

    Value objectForKey(const std::string& key) const;
    Value valueForKey(const std::string& key) const { return objectForKey(key); }
    bool hasKey(const std::string& key) const;
    void setObject(Value, const std::string& key);
    void removeObject(const std::string& key);
    Dictionary dictionaryRepresentation() const;

    // Writes the dictionary atomically; returns whether it reached the disk.
    bool synchronize();

    const std::filesystem::path& file() const { return m_file; }

private:
    explicit UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {}
    void load();

    const std::filesystem::path m_file;
    std::mutex m_writeMutex; // orders concurrent synchronize() calls
    mutable std::mutex m_mutex;
    Dictionary m_values; // guarded by m_mutex
    bool m_dirty { false }; // guarded by m_mutex
};

} // namespace platform
