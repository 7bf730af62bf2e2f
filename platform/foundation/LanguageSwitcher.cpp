/*
 * Chooses and serves translated strings from per-language .po tables under the resource directory.
 * The constructor loads the development-language table once as a fixed fallback, then picks the
 * device language. setLanguage and resetToDevice replace the current table and code under the
 * mutex. A lookup tries the current table under the lock, then the fallback without it, then
 * returns the key itself.
 */
#include "platform/foundation/LanguageSwitcher.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// "de_DE.UTF-8" → "de-DE", "pt_BR" → "pt-BR", "C" / "POSIX" → nothing.
std::optional<std::string> codeFromLocaleName(std::string name)
{
    // Encoding and modifier suffixes are cut first; e.g. "sr_RS@latin" becomes "sr_RS", then
    // "sr-RS".
    if (auto dot = name.find_first_of(".@"); dot != std::string::npos)
        name.resize(dot);
    if (name.empty() || name == "C" || name == "POSIX")
        return std::nullopt;
    for (auto& c : name) {
        if (c == '_')
            c = '-';
    }
    return name;
}

std::string languageOnly(const std::string& code)
{
    // With no hyphen the code comes back whole: "pt-BR" gives "pt", "de" gives "de".
    return code.substr(0, code.find('-'));
}

} // namespace

LanguageSwitcher& LanguageSwitcher::shared()
{
    // A function-local static, so it is built once, on first use, even with several threads
    // calling.
    static LanguageSwitcher switcher(resourceDirectory());
    return switcher;
}

LanguageSwitcher::LanguageSwitcher(std::filesystem::path resources)
    : m_resources(std::move(resources))
{
    // No other thread can see the object yet, so no lock is taken; a missing table leaves the
    // fallback empty.
    if (auto table = loadTable(kDevelopmentLanguage))
        m_fallback = std::move(*table);
    std::lock_guard lock(m_mutex);
    useDeviceLanguageLocked();
}

std::optional<StringTable> LanguageSwitcher::loadTable(const std::string& code) const
{
    // Codes holding a slash or ".." are rejected, so a code cannot name a file outside the
    // resource directory.
    if (code.empty() || code.find('/') != std::string::npos || code.find("..") != std::string::npos)
        return std::nullopt;
    const auto file = m_resources / (code + ".lproj") / "Localizable.po";
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    auto table = StringTable::readFile(file);
    // A file that exists but cannot be read is logged once and then treated as missing.
    if (!table) {
        logLine("String table " + file.string() + " is unusable: " + table.error().localizedDescription());
        return std::nullopt;
    }
    return std::move(*table);
}

std::string LanguageSwitcher::localizedString(const std::string& key) const
{
    {
        std::lock_guard lock(m_mutex);
        if (auto text = m_table.lookup(key))
            return *text;
    }
    // The fallback is read without the lock because it never changes after construction.
    if (auto text = m_fallback.lookup(key))
        return *text;
    return key;
}

void LanguageSwitcher::setLanguage(const std::string& code)
{
    std::lock_guard lock(m_mutex);
    // An unknown code falls back to the device language, not to the table in use before.
    if (auto table = loadTable(code)) {
        m_table = std::move(*table);
        m_code = code;
        return;
    }
    useDeviceLanguageLocked();
}

void LanguageSwitcher::resetToDevice()
{
    std::lock_guard lock(m_mutex);
    useDeviceLanguageLocked();
}

std::string LanguageSwitcher::currentCode() const
{
    std::lock_guard lock(m_mutex);
    return m_code;
}

void LanguageSwitcher::useDeviceLanguageLocked()
{
    for (const auto& code : preferredLanguages()) {
        // Each code is tried as given, then as its language alone; e.g. preference "pt-BR" with
        // only pt.lproj present selects "pt".
        for (const auto& candidate : { code, languageOnly(code) }) {
            if (auto table = loadTable(candidate)) {
                m_table = std::move(*table);
                m_code = candidate;
                return;
            }
        }
    }
    // Copied, not moved, so m_fallback stays filled for later lookups.
    m_table = m_fallback;
    m_code = kDevelopmentLanguage;
}

std::vector<std::string> LanguageSwitcher::preferredLanguages()
{
    std::vector<std::string> codes;
    // LANGUAGE is a colon-separated priority list, honoured when a locale is set at all.
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::stringstream stream(list);
        std::string item;
        while (std::getline(stream, item, ':')) {
            if (auto code = codeFromLocaleName(item))
                codes.push_back(*code);
        }
    }
    // Only the first of these that is set counts, in POSIX precedence order; a "C" value adds no
    // code but still ends the search.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (const char* value = std::getenv(variable); value && *value) {
            if (auto code = codeFromLocaleName(value))
                codes.push_back(*code);
            break;
        }
    }
    if (codes.empty())
        codes.push_back(kDevelopmentLanguage);
    return codes;
}

} // namespace platform
