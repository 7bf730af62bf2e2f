#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// Where the application keeps its files. Documents and Caches are the platform's
// documents and caches directories: the XDG data and cache directories ("kinora" under
// each), or "Documents" and "Caches" under one root given by --home or KINORA_HOME.
// The preferences file lives beside them.
struct Directories {
    std::filesystem::path documents;
    std::filesystem::path caches;
    std::filesystem::path preferencesFile;

    // home: the --home option, if given; otherwise KINORA_HOME, otherwise XDG.
    static Directories resolve(const std::optional<std::filesystem::path>& home = std::nullopt);
    static Directories underRoot(const std::filesystem::path& root);

    // The process-wide choice, made once at start-up (tests set it per fixture).
    static const Directories& current();
    static void setCurrent(Directories);

    // Creates the directories (mode 0700) if missing; returns false if one cannot be made.
    bool createIfMissing() const;
};

// The directory of the application's read-only resources (property lists, string tables).
// KINORA_RESOURCES overrides the location built in at compile time.
std::filesystem::path resourceDirectory();

} // namespace platform
