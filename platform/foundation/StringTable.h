#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One language's strings: key → text, read from a gettext PO file (msgid is the
// localization key, msgstr its text). Entries with an empty msgstr are untranslated
// and left out, so lookups fall back as gettext does.
class StringTable {
public:
    static Result<StringTable> parse(std::string_view po);
    static Result<StringTable> readFile(const std::filesystem::path&);

    std::optional<std::string> lookup(const std::string& key) const;
    std::size_t size() const { return m_strings.size(); }
    const std::map<std::string, std::string>& strings() const { return m_strings; }

private:
    std::map<std::string, std::string> m_strings;
};

} // namespace platform
