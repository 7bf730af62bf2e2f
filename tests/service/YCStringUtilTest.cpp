/*
 * Checks the display strings the service layer builds: clock-style durations, relative ages,
 * grouped counts, file sizes and URL percent-encoding. Each test runs a table of inputs against
 * exact expected text and streams the input into the failure message, so a failing row names
 * itself. The age test passes a fixed current time, and the count test switches the process locale
 * for each row through a scoped guard, so no result depends on the machine that runs it.
 */
#include "service/UrlEncoded.h"
#include "service/YCStringUtil.h"

#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

using namespace kinora;

TEST(YCStringUtil, Durations)
{
    // Under an hour the minutes are padded to two digits. From 3600 seconds on, the hours come
    // first and are not padded: 3725 = 1 h 2 min 5 s gives "1:02:05". Hours never roll over into
    // days, so 360000 gives "100:00:00".
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        { 0, "00:00" }, { 5, "00:05" }, { 9, "00:09" }, { 10, "00:10" }, { 65, "01:05" }, { 599, "09:59" }, { 600, "10:00" },
        { 3599, "59:59" }, { 3600, "1:00:00" }, { 3725, "1:02:05" }, { 4199, "1:09:59" }, { 4200, "1:10:00" },
        { 36000, "10:00:00" }, { 360000, "100:00:00" },
        // A broken feed's negative duration shows as zero rather than "0-1:0-5".
        { -65, "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCStringUtil::formatDurationWithInteger(c.seconds), c.text) << c.seconds;

    // The floating form cuts the fraction instead of rounding, so 65.9 gives 01:05, not 01:06. A
    // missing value and NaN both give zero, and a value far beyond any integer range only has to
    // produce some text.
    EXPECT_EQ(YCStringUtil::formatDurationWithNumber(65.9), "01:05");
    EXPECT_EQ(YCStringUtil::formatDurationWithNumber(std::nullopt), "00:00");
    EXPECT_EQ(YCStringUtil::formatDurationWithNumber(std::numeric_limits<double>::quiet_NaN()), "00:00");
    EXPECT_FALSE(YCStringUtil::formatDurationWithNumber(1e300).empty());
}

TEST(YCStringUtil, Ages)
{
    using std::chrono::seconds;
    // A fixed instant keeps every expectation independent of the real clock.
    const platform::Date now = std::chrono::system_clock::from_time_t(1'800'000'000);
    const std::int64_t day = 86400;
    // Units step down by integer division. A week is 7 days (29 days gives 4 weeks), a month is 30
    // days (359 days gives 11 months) and a year is 360 days (719 days gives 1 year). Anything
    // under a minute, including a time in the future, is "Just now".
    const struct {
        std::int64_t secondsAgo;
        const char* text;
    } cases[] = {
        { 0, "Just now" }, { 59, "Just now" }, { -3600, "Just now" }, { 60, "1 minute ago" }, { 119, "1 minute ago" },
        { 120, "2 minutes ago" }, { 3599, "59 minutes ago" }, { 3600, "1 hour ago" }, { 7199, "1 hour ago" },
        { 7200, "2 hours ago" }, { day - 1, "23 hours ago" }, { day, "1 day ago" }, { 2 * day, "2 days ago" },
        { 6 * day, "6 days ago" }, { 7 * day, "1 week ago" }, { 13 * day, "1 week ago" }, { 14 * day, "2 weeks ago" },
        { 29 * day, "4 weeks ago" }, { 30 * day, "1 month ago" }, { 59 * day, "1 month ago" }, { 60 * day, "2 months ago" },
        { 359 * day, "11 months ago" }, { 360 * day, "1 year ago" }, { 719 * day, "1 year ago" }, { 720 * day, "2 years ago" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCStringUtil::timeAgoSinceDate(now - seconds(c.secondsAgo), now), c.text) << c.secondsAgo;
    // Fractions of a second are cut toward zero.
    EXPECT_EQ(YCStringUtil::timeAgoSinceDate(now - std::chrono::milliseconds(59999), now), "Just now");
}

TEST(YCStringUtil, CountsUseCommaGroupingInEveryLocale)
{
    // The separator is a comma even under de_DE, but the grouping sizes follow the locale, so
    // en_IN groups by twos after the first three digits. A missing number prints "0", while the
    // failure message shows it as -1.
    const struct {
        const char* locale;
        std::optional<std::int64_t> number;
        const char* text;
    } cases[] = {
        { "en_US", std::nullopt, "0" }, { "en_US", 0, "0" }, { "en_US", 7, "7" }, { "en_US", 999, "999" },
        { "en_US", 1000, "1,000" }, { "en_US", 1234567, "1,234,567" }, { "en_US", -1234, "-1,234" },
        { "de_DE", 1234567, "1,234,567" }, { "de_DE", 0, "0" },
        { "en_US", 9'000'000'000'000'000'000, "9,000,000,000,000,000,000" },
        // Grouping sizes stay the locale's.
        { "en_IN", 1234567, "12,34,567" },
    };
    for (const auto& c : cases) {
        platform::ScopedLocale locale(c.locale);
        EXPECT_EQ(YCStringUtil::formatByDecimalStyle(c.number), c.text) << c.locale << " " << c.number.value_or(-1);
    }
}

TEST(YCStringUtil, FileSizes)
{
    const std::int64_t mb = 1024 * 1024;
    // Sizes stay in megabytes up to 921.6 MB, which is 0.9 GB. One more kilobyte switches to
    // gigabytes with one decimal, so 921.6 MB + 1024 bytes reads "0.9 GB".
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        { 0, "0.0 MB" }, { 524288, "0.5 MB" }, { mb, "1.0 MB" }, { 900 * mb, "900.0 MB" },
        { static_cast<std::int64_t>(921.6 * mb), "921.6 MB" }, { static_cast<std::int64_t>(921.6 * mb) + 1024, "0.9 GB" },
        { 1024 * mb, "1.0 GB" }, { 5LL * 1024 * mb + 512 * mb, "5.5 GB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCStringUtil::fileSize(c.bytes), c.text) << c.bytes;
}

TEST(UrlEncoded, EscapesEverythingButUnreservedCharacters)
{
    // Only letters, digits and - . _ ~ pass through unchanged. Every other byte becomes % followed
    // by two uppercase hex digits, and a multi-byte UTF-8 letter is escaped one byte at a time.
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        { "", "" },
        { "abcXYZ019-._~", "abcXYZ019-._~" },
        { "a b", "a%20b" },
        { "!*'\"();:@&=+$,/?%#[]", "%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D" },
        { "<>\\^`{|}", "%3C%3E%5C%5E%60%7B%7C%7D" },
        { "Grüße", "Gr%C3%BC%C3%9Fe" },
        { "\n", "%0A" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlEncoded(c.text), c.encoded) << c.text;
}
