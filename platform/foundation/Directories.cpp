/*
 * Decides where the application's documents, caches and preferences file live, and keeps one
 * process-wide choice. resolve prefers an explicit home, then KINORA_HOME, then the XDG base
 * directories, with HOME or /tmp as the base for their defaults. current() resolves lazily under a
 * mutex on first use, and setCurrent replaces the choice. createIfMissing makes the directories
 * owner-only, and resourceDirectory finds read-only resources from the environment, an install
 * prefix or a compiled-in path.
 */
#include "platform/foundation/Directories.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#ifndef KINORA_DEFAULT_RESOURCE_DIR
#define KINORA_DEFAULT_RESOURCE_DIR "resources"
#endif

namespace platform {

namespace {

std::mutex g_directoriesMutex;
std::optional<Directories> g_current;

// An unset variable and one set to the empty string both yield an empty path, which callers treat
// as absent.
std::filesystem::path environmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value && *value)
        return value;
    return {};
}

std::filesystem::path userHome()
{
    auto home = environmentPath("HOME");
    return home.empty() ? std::filesystem::path("/tmp") : home;
}

std::filesystem::path xdgDirectory(const char* variable, const char* fallback)
{
    auto path = environmentPath(variable);
    // The XDG specification says relative paths are invalid and must be ignored.
    if (path.empty() || path.is_relative())
        path = userHome() / fallback;
    return path;
}

} // namespace

Directories Directories::underRoot(const std::filesystem::path& root)
{
    // The root is made absolute now, against the working directory; e.g. root "data" in /home/u
    // gives /home/u/data/Documents.
    const auto absolute = std::filesystem::absolute(root);
    return Directories { absolute / "Documents", absolute / "Caches", absolute / "Preferences.plist" };
}

Directories Directories::resolve(const std::optional<std::filesystem::path>& home)
{
    if (home && !home->empty())
        return underRoot(*home);
    if (auto fromEnvironment = environmentPath("KINORA_HOME"); !fromEnvironment.empty())
        return underRoot(fromEnvironment);
    return Directories {
        xdgDirectory("XDG_DATA_HOME", ".local/share") / "kinora",
        xdgDirectory("XDG_CACHE_HOME", ".cache") / "kinora",
        xdgDirectory("XDG_CONFIG_HOME", ".config") / "kinora" / "Preferences.plist",
    };
}

const Directories& Directories::current()
{
    std::lock_guard lock(g_directoriesMutex);
    // The first caller resolves from the environment; a setCurrent made before that means resolve
    // is never run.
    if (!g_current)
        g_current = resolve();
    return *g_current;
}

void Directories::setCurrent(Directories directories)
{
    std::lock_guard lock(g_directoriesMutex);
    g_current = std::move(directories);
}

bool Directories::createIfMissing() const
{
    bool ok = true;
    // Only the preferences file's directory is created, not the file itself.
    for (const auto& directory : { documents, caches, preferencesFile.parent_path() }) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        // A failure on one directory does not stop the others; permissions are set to 0700 only on
        // directories that exist, and a permissions failure does not change the result.
        if (error)
            ok = false;
        else
            std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    }
    return ok;
}

std::filesystem::path resourceDirectory()
{
    if (auto fromEnvironment = environmentPath("KINORA_RESOURCES"); !fromEnvironment.empty())
        return fromEnvironment;
    // An installed program finds its resources beside it: PREFIX/bin/kinora and
    // PREFIX/share/kinora. A program in the build tree has none there and uses the
    // source tree's.
    static const std::filesystem::path installed = [] {
        std::error_code error;
        // Computed once per process, unlike the environment check above; e.g. an executable at
        // /usr/bin/kinora gives /usr/share/kinora, accepted only when region.plist is there.
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return std::filesystem::path();
        const auto candidate = executable.parent_path().parent_path() / "share" / "kinora";
        return std::filesystem::is_regular_file(candidate / "region.plist", error) ? candidate : std::filesystem::path();
    }();
    if (!installed.empty())
        return installed;
    // A relative default resolves against the working directory when the path is used.
    return KINORA_DEFAULT_RESOURCE_DIR;
}

} // namespace platform
