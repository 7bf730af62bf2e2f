#pragma once

#include "platform/foundation/StringTable.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The in-app language switcher. Tables live in "<code>.lproj/Localizable.po" under the
// resource directory. A key missing from the current table is looked up in the
// development language's table ("en"), then returned unchanged. Thread-safe.
class LanguageSwitcher {
public:
    static LanguageSwitcher& shared();

    explicit LanguageSwitcher(std::filesystem::path resources);

    // Looks up the text of a key in the current string table.
    std::string localizedString(const std::string& key) const;
    // Switches to the table of a language code; with no such table, to the device language.
    void setLanguage(const std::string& code);
    // Back to the device's language.
    void resetToDevice();

    // The code whose table is in use ("en", "de", ...).
    std::string currentCode() const;

    // The device's preferred languages, most preferred first, as codes such as "de" or
    // "pt-BR" (from LANGUAGE, LC_ALL, LC_MESSAGES, LANG); "en" when none is set.
    static std::vector<std::string> preferredLanguages();

    static constexpr const char* kDevelopmentLanguage = "en";

private:
    std::optional<StringTable> loadTable(const std::string& code) const;
    void useDeviceLanguageLocked();

    const std::filesystem::path m_resources;
    mutable std::mutex m_mutex;
    std::string m_code; // guarded by m_mutex
    StringTable m_table; // guarded by m_mutex
    StringTable m_fallback; // the development language's table; read-only after construction
};

} // namespace platform
