/*
 * Reads the category and genre tables from property lists in the resource directory on each call;
 * a missing file, or one of the wrong shape, gives an empty table.
 */
#include "ui/browse/KNBrowseTables.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

namespace kinora {

std::vector<std::pair<std::string, std::string>> KNBrowseTables::categories()
{
    std::vector<std::pair<std::string, std::string>> table;
    auto plist = platform::PropertyList::readFile(platform::resourceDirectory() / "categories.plist");
    if (!plist || !plist->asDictionary())
        return table;
    // Entries whose code is not a string are skipped.
    for (const auto& [title, code] : *plist->asDictionary())
        if (code.asString())
            table.emplace_back(title, *code.asString());
    // Pairs sort by title, and by code where titles are equal.
    std::sort(table.begin(), table.end());
    return table;
}

std::vector<KNBrowseTables::Genre> KNBrowseTables::genres()
{
    std::vector<Genre> list;
    auto plist = platform::PropertyList::readFile(platform::resourceDirectory() / "genres.plist");
    if (!plist || !plist->asArray())
        return list;
    for (const auto& genre : *plist->asArray())
        list.push_back({ genre["name"].stringValue(), genre["code"].stringValue() });
    return list;
}

} // namespace kinora
