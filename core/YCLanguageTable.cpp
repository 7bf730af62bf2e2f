/*
 * Builds the language picker's table once from the resource list, keeping only usable entries, and
 * falls back to a single device-language entry so that entries() is never empty.
 */
#include "core/YCLanguageTable.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace kinora {

const YCLanguageTable& YCLanguageTable::shared()
{
    // The function-local static loads the file on the first call only; later edits to the file are
    // not seen.
    static const YCLanguageTable table = load(platform::resourceDirectory() / "locale.plist");
    return table;
}

YCLanguageTable YCLanguageTable::load(const std::filesystem::path& file)
{
    YCLanguageTable table;
    auto parsed = platform::PropertyList::readFile(file);
    // A missing, unparsable or non-array file gives the fallback table instead of an error.
    if (!parsed || !parsed->asArray()) {
        platform::logLine("Language table " + file.string() + " is unusable; only the device language is offered");
        table.m_entries.push_back(platform::Dictionary { { "name", "Language_Auto" }, { "value", "" } });
        return table;
    }
    for (const auto& entry : *parsed->asArray()) {
        // An entry without a string name and value cannot be shown or applied.
        if (entry["name"].asString() && entry["value"].asString())
            table.m_entries.push_back(entry);
    }
    // A well-formed list whose entries all lack a string name or value ends up here and gets the
    // same fallback.
    if (table.m_entries.empty())
        table.m_entries.push_back(platform::Dictionary { { "name", "Language_Auto" }, { "value", "" } });
    return table;
}

} // namespace kinora
