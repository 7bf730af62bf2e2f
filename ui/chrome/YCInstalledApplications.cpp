/*
 * Finds an installed application's desktop entry by checking the ID, then probing each XDG data
 * directory in priority order, and builds the command that starts an entry. The ID check runs
 * before any path is built. Because slashes and a leading '.' are refused, the file name stays
 * inside each "applications" folder. The directory list is read from the environment again on
 * every lookup.
 */
#include "ui/chrome/YCInstalledApplications.h"

#include <cstdlib>
#include <vector>

namespace kinora {

namespace {

bool isPlainDesktopID(const std::string& id)
{
    // For example "org.example.App" passes, while ".hidden", "a/b" and any ID over 255 characters
    // fail.
    if (id.empty() || id.front() == '.' || id.size() > 255)
        return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::vector<std::filesystem::path> xdgDataDirectories()
{
    std::vector<std::filesystem::path> directories;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute; otherwise $HOME/.local/share is used, and
    // with no HOME neither is added.
    if (dataHome && *dataHome == '/')
        directories.emplace_back(dataHome);
    else if (const char* home = std::getenv("HOME"); home && *home)
        directories.push_back(std::filesystem::path(home) / ".local" / "share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS gives the two default directories.
    const std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The loop splits on ':', so "/a::/b" yields "/a", "" and "/b", and the empty field is
    // skipped; using <= lets a trailing colon produce one final empty field before the loop ends.
    while (start <= list.size()) {
        const auto end = list.find(':', start);
        const auto entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Relative entries are ignored, as the desktop ignores them.
        if (!entry.empty() && entry.front() == '/')
            directories.emplace_back(entry);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return directories;
}

} // namespace

std::optional<std::filesystem::path> YCInstalledApplications::desktopEntry(const std::string& applicationID)
{
    if (!isPlainDesktopID(applicationID))
        return std::nullopt;
    for (const auto& directory : xdgDataDirectories()) {
        const auto entry = directory / "applications" / (applicationID + ".desktop");
        // The error_code overload makes a missing file or an unreadable directory return false
        // instead of throwing, so the search moves on.
        std::error_code error;
        if (std::filesystem::is_regular_file(entry, error))
            return entry;
    }
    return std::nullopt;
}

std::vector<std::string> YCInstalledApplications::launchCommand(const std::filesystem::path& desktopEntry)
{
    // The entry path stays a single argument, so spaces in it are not split.
    return { "gio", "launch", desktopEntry.string() };
}

} // namespace kinora
