#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// Desktop applications installed for this user: a desktop entry "ID.desktop" in the
// "applications" folder of the XDG data directories ($XDG_DATA_HOME, else
// ~/.local/share; then $XDG_DATA_DIRS, else /usr/local/share and /usr/share), the first
// found winning, as the desktop finds them.
class YCInstalledApplications {
public:
    // The entry of that application ID; nothing when none is installed or the ID is not
    // a plain desktop ID (letters, digits, '.', '_', '-', no leading '.').
    static std::optional<std::filesystem::path> desktopEntry(const std::string& applicationID);
    // The command that starts the application of that entry.
    static std::vector<std::string> launchCommand(const std::filesystem::path& desktopEntry);
};

} // namespace kinora
