#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

inline constexpr const char* KNRegionServiceRegionDidChangeNofitiation = "KNRegionServiceRegionDidChangeNofitiation";

// The content region: which country's standard feeds are shown. The choice is a region
// name from the "region" table, kept in the preferences; no choice means no region.
class YCRegionService {
public:
    static YCRegionService& sharedInstance();
    explicit YCRegionService(const std::filesystem::path& regionTable);

    std::optional<std::string> region() const;
    // Stores a different name (or no region), flushes and posts
    // KNRegionServiceRegionDidChangeNofitiation from the application object. Choosing no
    // region always announces a change; choosing the stored name again does not.
    void setRegion(const std::optional<std::string>& name);
    // The code of the stored region, or nothing (no region, or a name no longer in the table).
    std::optional<std::string> regionCode() const;

    // The region name a user means: a name of the table, or a region's code, either in any
    // case ("Germany", "DE", "de", "germany"); nothing when no region matches.
    std::optional<std::string> regionNamed(const std::string& nameOrCode) const;

    const platform::Dictionary& regionDict() const { return m_regionDict; }
    // The region names sorted by plain string comparison.
    const std::vector<std::string>& keys() const { return m_keys; }

private:
    platform::Dictionary m_regionDict;
    std::vector<std::string> m_keys;
};

} // namespace kinora
