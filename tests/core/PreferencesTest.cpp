/*
 * Tests the preference layer on a fresh AppEnvironment: the default each key reads, and whether
 * merely reading a default writes it to the defaults file. It checks that getters see values
 * written straight into the store and that setters persist theirs. It also checks how user-typed
 * text is parsed and validated for each key. reopenDefaults reloads the file as a new process
 * would, which is how the tests see what was actually stored.
 */
#include "core/PreferenceKeys.h"
#include "core/PreferenceTable.h"
#include "core/Preferences.h"
#include "core/YCSettings.h"

#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;

TEST(Preferences, FreshInstallationReadsTheDefaultsAndStoresOnlyThoseThatSaySo)
{
    kinora::testing::AppEnvironment environment;
    struct Case {
        const char* key;
        platform::Value expected;
        bool storedAfterRead;
    };
    // storedAfterRead tells whether reading the key leaves its default in the file; keys marked
    // false stay absent until something sets them.
    const Case cases[] = {
        { keys::kPlaybackQuality, std::int64_t { 1 }, true },
        { keys::kAllowBackgroundVideo, true, true },
        { keys::kAllowBackgroundLocalVideo, true, true },
        { keys::kAutoFullscreen, false, false },
        { keys::kAutoDownload, false, false },
        { keys::kAutoDownloadQuality, std::int64_t { 1 }, true },
        { keys::kQuickDownload, false, true },
        { keys::kQuickDownloadQuality, std::int64_t { 1 }, true },
        { keys::kMaxDownload, std::int64_t { 3 }, true },
        { keys::kCacheInWiFiOnly, false, false },
        { keys::kCacheDestination, "Cache", true },
        { keys::kAutoLoadMore, true, true },
        { keys::kHistoryEnabled, true, true },
        { keys::kRegion, platform::Value(), false },
        { keys::kOpenCount, std::int64_t { 0 }, false },
        { keys::kMise, false, false },
        { keys::kOrientationLocked, std::int64_t { -1 }, false },
        { keys::kHDMode, false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Preferences::objectForKey(c.key), c.expected) << c.key;
        environment.reopenDefaults(); // what reached the file, as a new process sees it
        EXPECT_EQ(environment.defaults().hasKey(c.key), c.storedAfterRead) << c.key;
    }
    // The language entry is a dictionary whose "value" field is empty by default, and reading it
    // stores it.
    const auto language = Preferences::objectForKey(keys::kCurrentLanguage);
    EXPECT_EQ(language["value"].stringValue(), "");
    environment.reopenDefaults();
    EXPECT_TRUE(environment.defaults().hasKey(keys::kCurrentLanguage));
}

TEST(Preferences, GettersReadTheStoreAfreshAndSettersFlush)
{
    kinora::testing::AppEnvironment environment;
    // Quality code 3 has the label 1080p; code 7 has none, so the string getter gives nullopt.
    YCSettings::setPlaybackQuality(3);
    EXPECT_EQ(YCSettings::playbackQualityString(), "1080p");
    // Written into the store without the setter, so the getter must read the store each time
    // rather than keep a copy.
    environment.defaults().setObject(std::int64_t { 7 }, keys::kPlaybackQuality);
    EXPECT_EQ(YCSettings::playbackQuality(), 7);
    EXPECT_EQ(YCSettings::playbackQualityString(), std::nullopt);

    YCSettings::setAllowBackgroundVideo(false);
    // Reloading the file shows the setter flushed false to disk.
    environment.reopenDefaults();
    EXPECT_FALSE(YCSettings::allowBackgroundVideo());
    // A value of another type is read through its number value.
    environment.defaults().setObject("YES", keys::kAutoFullscreen);
    EXPECT_TRUE(YCSettings::autoFullscreen());
}

TEST(Preferences, UserValuesAreCheckedAgainstTypeAndRange)
{
    kinora::testing::AppEnvironment environment;
    struct Case {
        const char* key;
        const char* text;
        std::optional<platform::Value> expected;
    };
    // A nullopt expectation means rejected: the limit takes 5 but not 0 or 6, and quality takes a
    // label (720p gives 2) but not the text "4". The destination refuses the empty string and the
    // other malformed cases while allowing a tab. Language, cookies and unknown keys refuse any
    // text.
    const Case cases[] = {
        { keys::kMaxDownload, "5", std::int64_t { 5 } },
        { keys::kMaxDownload, "0", std::nullopt },
        { keys::kMaxDownload, "6", std::nullopt },
        { keys::kMaxDownload, "three", std::nullopt },
        { keys::kPlaybackQuality, "720p", std::int64_t { 2 } },
        { keys::kPlaybackQuality, "4", std::nullopt },
        { keys::kCacheInWiFiOnly, "YES", true },
        { keys::kCacheInWiFiOnly, "off", false },
        { keys::kCacheInWiFiOnly, "maybe", std::nullopt },
        { keys::kCacheDestination, "Travel", "Travel" },
        { keys::kCacheDestination, "", std::nullopt },
        { keys::kCacheDestination, "a\x01" "b", std::nullopt },
        { keys::kCacheDestination, "\xEF\xBF\xBE", std::nullopt },
        { keys::kCacheDestination, "\xED\xA0\x80", std::nullopt },
        { keys::kCacheDestination, "Reise\tZiele", "Reise\tZiele" },
        { keys::kRegion, "Germany", "Germany" },
        { keys::kRegion, "Atlantis", std::nullopt },
        { keys::kCurrentLanguage, "de", std::nullopt },
        { keys::kCookies, "[]", std::nullopt },
        { "NoSuchKey", "1", std::nullopt },
    };
    for (const auto& c : cases) {
        // parseUserValue returns an optional; its value is compared only when the case expects
        // one.
        auto parsed = Preferences::parseUserValue(c.key, c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed) << c.key << " " << c.text;
            EXPECT_EQ(*parsed, *c.expected) << c.key << " " << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.key << " " << c.text;
        }
    }
}
