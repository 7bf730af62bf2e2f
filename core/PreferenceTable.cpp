/*
 * Builds the one table of preference definitions that Preferences consults for each key's type,
 * default, default policy, settability, range and note. It also offers lookup by key, type names,
 * and conversion between quality codes and their labels. The table is built on first use and then
 * returned by reference, and callers keep pointers into it. Defaults are functions rather than
 * values, so a default that depends on run-time state, such as the tablet flag or the language
 * table, is computed at each read.
 */
#include "core/PreferenceTable.h"

#include "core/PreferenceKeys.h"
#include "core/ProductSwitches.h"
#include "core/YCLanguageTable.h"

#include <array>
#include <atomic>

namespace kinora {

namespace {

// Set by setDeviceIsTablet and read by the HD-mode default; it is atomic so that default may be
// computed on any thread. It is false until set.
std::atomic<bool> g_tablet { false };

// The default function for keys without a default: it gives an empty Value, which objectForKey
// returns as absent and never stores.
platform::Value none() { return {}; }

std::vector<PreferenceDefinition> makeTable()
{
    using P = PreferenceType;
    using D = DefaultPolicy;
    // Wraps a value in a function that returns a copy of it on each call; the value is captured
    // when the table is built.
    auto constant = [](platform::Value v) { return [v] { return v; }; };
    // The quality keys share the range 0 to 3, and parseUserValue recognises a quality key by that
    // maximum of 3 to accept names such as "720p".
    return {
        { keys::kPlaybackQuality, P::Integer, D::StoredOnFirstRead, "YCSettings", constant(std::int64_t { 1 }), UserSettable::Yes, 0, 3, "quality code: 0 240p, 1 360p, 2 720p, 3 1080p" },
        { keys::kAllowBackgroundVideo, P::Boolean, D::StoredOnFirstRead, "YCSettings", constant(true) },
        { keys::kAllowBackgroundLocalVideo, P::Boolean, D::StoredOnFirstRead, "YCSettings", constant(true) },
        { keys::kAutoFullscreen, P::Boolean, D::NotStored, "YCSettings", constant(false) },

        { keys::kAutoDownload, P::Boolean, D::NotStored, "YCVideoDownloadService", constant(false) },
        { keys::kAutoDownloadQuality, P::Integer, D::StoredOnFirstRead, "YCVideoDownloadService", constant(std::int64_t { 1 }), UserSettable::Yes, 0, 3, "quality code" },
        { keys::kQuickDownload, P::Boolean, D::StoredOnFirstRead, "YCVideoDownloadService", constant(ProductSwitches::quickCacheDefault), UserSettable::Yes, {}, {}, "in effect only while the offline features are on" },
        { keys::kQuickDownloadQuality, P::Integer, D::StoredOnFirstRead, "YCVideoDownloadService", constant(std::int64_t { 1 }), UserSettable::Yes, 0, 3, "quality code" },
        { keys::kMaxDownload, P::Integer, D::StoredOnFirstRead, "YCVideoDownloadService", constant(std::int64_t { 3 }), UserSettable::Yes, 1, 5, "parallel downloads" },
        { keys::kCacheInWiFiOnly, P::Boolean, D::NotStored, "YCVideoDownloadService", constant(false) },
        { keys::kCacheDestination, P::String, D::StoredOnFirstRead, "YCVideoDownloadService", constant(ProductSwitches::defaultFolderName), UserSettable::Yes, {}, {}, "folder name" },

        { keys::kAutoLoadMore, P::Boolean, D::StoredOnFirstRead, "YCBaseListViewController", constant(true) },
        { keys::kHistoryEnabled, P::Boolean, D::StoredOnFirstRead, "YCCoreDataHistoryService", constant(true) },

        { keys::kCurrentLanguage, P::Dictionary, D::StoredOnFirstRead, "YCAppDelegate",
            [] {
                // The first entry of the language table is the default language. With an empty
                // table the default is none, so nothing is stored and the default is computed
                // again on the next read.
                const auto& languages = YCLanguageTable::shared().entries();
                return languages.empty() ? platform::Value() : languages.front();
            },
            UserSettable::No, {}, {}, "use `kinora language`" },
        { keys::kRegion, P::String, D::NotStored, "YCRegionService", none, UserSettable::Yes, {}, {}, "a region name (see `kinora region --list`)" },
        { keys::kCookies, P::Array, D::NotStored, "YCAppDelegate", constant(platform::Array {}), UserSettable::No, {}, {},
            "the web session; kept with the sign-in", PreferenceVisibility::Hidden },
        { keys::kVersion, P::String, D::NotStored, "YCAppDelegate", none, UserSettable::No },
        { keys::kOpenCount, P::Integer, D::NotStored, "YCAppDelegate", constant(std::int64_t { 0 }), UserSettable::No },
        { keys::kMise, P::Boolean, D::NotStored, "KNAppDelegate", constant(false), UserSettable::Yes, {}, {}, "offline features; read once at start-up" },
        { keys::kHasReviewed, P::Boolean, D::NotStored, "YCTabBarController", constant(false) },
        { keys::kOrientationLocked, P::Integer, D::NotStored, "YCAVPlayerViewController", constant(std::int64_t { -1 }), UserSettable::Yes, -1, 4, "-1 for no lock, else an interface orientation" },
        { keys::kHDMode, P::Boolean, D::StoredOnFirstRead, "KNSettingsViewController", [] { return platform::Value(deviceIsTablet()); } },
    };
}

} // namespace

const std::vector<PreferenceDefinition>& preferenceTable()
{
    // Built on the first call only, with thread-safe initialisation of a function-local static.
    // The vector is never changed afterwards, so the pointers findPreference returns stay valid
    // for the life of the process.
    static const std::vector<PreferenceDefinition> table = makeTable();
    return table;
}

// Returns a pointer into the table, or nullptr for any key outside it.
const PreferenceDefinition* findPreference(const std::string& key)
{
    for (const auto& definition : preferenceTable()) {
        // Compares the exact key text, so a key differing only in case is not found.
        if (key == definition.key)
            return &definition;
    }
    return nullptr;
}

const char* preferenceTypeName(PreferenceType type)
{
    switch (type) {
    case PreferenceType::Boolean: return "boolean";
    case PreferenceType::Integer: return "integer";
    case PreferenceType::String: return "string";
    case PreferenceType::Dictionary: return "dictionary";
    case PreferenceType::Array: return "array";
    }
    // Reached only for a value outside the enumerators, since each enumerator returns inside the
    // switch.
    return "unknown";
}

namespace {
// The index is the quality code: 0 is 240p, 1 is 360p, 2 is 720p and 3 is 1080p.
constexpr std::array<const char*, 4> kQualityNames { "240p", "360p", "720p", "1080p" };
}

std::optional<std::string> qualityName(std::int64_t code)
{
    // Any code outside 0 to 3 gives none; for example, -1 and 4 both give none.
    if (code < 0 || code >= static_cast<std::int64_t>(kQualityNames.size()))
        return std::nullopt;
    return kQualityNames[static_cast<std::size_t>(code)];
}

std::optional<std::int64_t> qualityCode(const std::string& name)
{
    for (std::size_t i = 0; i < kQualityNames.size(); ++i) {
        // The match is exact and case-sensitive: "720p" gives 2, while "720P" gives none.
        if (name == kQualityNames[i])
            return static_cast<std::int64_t>(i);
    }
    return std::nullopt;
}

// Reads the flag for the HD-mode default; it stays false until setDeviceIsTablet has run.
bool deviceIsTablet() { return g_tablet; }
void setDeviceIsTablet(bool tablet) { g_tablet = tablet; }

} // namespace kinora
