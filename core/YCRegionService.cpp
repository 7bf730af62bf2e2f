/*
 * Loads the region table of names and codes once, keeps the user's choice as a name in the
 * preferences, and maps that name to a code on demand. regionNamed resolves what a user typed
 * against the same table. setRegion writes the preference and notifies observers of the change.
 */
#include "core/YCRegionService.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCApplication.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace kinora {

YCRegionService& YCRegionService::sharedInstance()
{
    // The mutex makes the first construction happen once, even when several threads ask at the
    // same time.
    static std::mutex mutex;
    static std::unique_ptr<YCRegionService> instance;
    std::lock_guard lock(mutex);
    if (!instance)
        instance = std::make_unique<YCRegionService>(platform::resourceDirectory() / "region.plist");
    return *instance;
}

YCRegionService::YCRegionService(const std::filesystem::path& regionTable)
{
    auto parsed = platform::PropertyList::readFile(regionTable);
    if (parsed && parsed->asDictionary()) {
        for (const auto& [name, code] : *parsed->asDictionary()) {
            // Entries whose code is not a string are dropped, so every value in m_regionDict has a
            // usable string code.
            if (code.asString())
                m_regionDict.emplace(name, code);
        }
    } else {
        platform::logLine("Region table " + regionTable.string() + " is unusable; no regions are offered");
    }
    for (const auto& [name, code] : m_regionDict)
        m_keys.push_back(name);
    // Sorting fixes the order that keys() returns and the order in which regionNamed picks its
    // first match.
    std::sort(m_keys.begin(), m_keys.end());
}

std::optional<std::string> YCRegionService::region() const
{
    auto stored = platform::UserDefaults::standardUserDefaults().valueForKey(keys::kRegion);
    if (const auto* name = stored.asString())
        return *name;
    return std::nullopt;
}

void YCRegionService::setRegion(const std::optional<std::string>& name)
{
    const auto current = region();
    // Only choosing the stored name again returns early; choosing no region always posts, even
    // when none was stored.
    if (name && current && *name == *current)
        return;
    if (name)
        Preferences::setString(*name, keys::kRegion);
    else
        Preferences::removeObject(keys::kRegion);
    platform::NotificationCenter::defaultCenter().post(KNRegionServiceRegionDidChangeNofitiation, &YCApplication::shared());
}

std::optional<std::string> YCRegionService::regionCode() const
{
    const auto name = region();
    if (!name)
        return std::nullopt;
    // A stored name that is no longer in the table gives no code rather than an error.
    if (auto it = m_regionDict.find(*name); it != m_regionDict.end())
        return it->second.stringValue();
    return std::nullopt;
}

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<std::string> YCRegionService::regionNamed(const std::string& nameOrCode) const
{
    // The order is: exact name, then codes ignoring case, then names ignoring case. For example,
    // "de" matches the code "DE" and returns its name, and a code match wins over a name that
    // differs only in case.
    if (m_regionDict.contains(nameOrCode))
        return nameOrCode;
    for (const auto& name : m_keys) {
        if (equalIgnoringCase(m_regionDict.at(name).stringValue(), nameOrCode))
            return name;
    }
    for (const auto& name : m_keys) {
        if (equalIgnoringCase(name, nameOrCode))
            return name;
    }
    return std::nullopt;
}

} // namespace kinora
