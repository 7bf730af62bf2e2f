/*
 * Formats durations, elapsed times, counts and file sizes as display strings.
 * formatDurationWithNumber clamps and truncates its value and hands it to
 * formatDurationWithInteger; the other functions stand alone.
 */
#include "service/YCStringUtil.h"

#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/StringUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kinora {

namespace {

std::string twoDigits(std::int64_t value, bool padded)
{
    // Pads with a single zero, so it is only correct for values below 10.
    return padded ? "0" + std::to_string(value) : std::to_string(value);
}

} // namespace

std::string YCStringUtil::formatDurationWithNumber(std::optional<double> seconds)
{
    // A missing value, NaN and both infinities all show as 00:00.
    if (!seconds || !std::isfinite(*seconds))
        return formatDurationWithInteger(0);
    // The integer value of the number, saturated so that an absurd duration stays a number.
    const double clamped = std::clamp(*seconds, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    // The cast truncates toward zero, so 59.9 seconds shows as 00:59.
    return formatDurationWithInteger(static_cast<std::int64_t>(clamped));
}

std::string YCStringUtil::formatDurationWithInteger(std::int64_t s)
{
    // A negative duration (a broken feed) would give "0-1:0-5"; it shows as zero.
    if (s < 0)
        s = 0;
    const std::int64_t h = s / 3600;
    const std::int64_t r = s % 3600;
    const std::int64_t m = r / 60;
    const std::int64_t x = r % 60;
    // Minutes are padded when the remainder is under ten minutes. 3725 s gives h 1, r 125, m 2, x
    // 5, which is "1:02:05"; 605 s gives "10:05"; 65 s gives "01:05".
    const std::string minutes = twoDigits(m, r < 600);
    const std::string secs = twoDigits(x, x <= 9);
    if (s < 3600)
        return minutes + ":" + secs;
    return std::to_string(h) + ":" + minutes + ":" + secs;
}

std::string YCStringUtil::timeAgoSinceDate(platform::Date date, platform::Date now)
{
    const std::int64_t a = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    struct Unit {
        std::int64_t threshold;
        std::int64_t pluralFrom;
        const char* singular;
        const char* plural;
    };
    std::optional<Unit> unit;
    // Months count as 30 days and years as 360. Ten days gives "1 week ago" and fifteen days "2
    // weeks ago". A date in the future makes a negative and falls through to "Just now".
    if (a >= 31104000)
        unit = Unit { 31104000, 62208000, "year", "years" };
    else if (a >= 2592000)
        unit = Unit { 2592000, 5184000, "month", "months" };
    else if (a >= 604800)
        unit = Unit { 604800, 1209600, "week", "weeks" };
    else if (a >= 86400)
        unit = Unit { 86400, 172800, "day", "days" };
    else if (a < 60)
        return "Just now";
    else if (a < 3600)
        unit = Unit { 60, 120, "minute", "minutes" };
    else
        unit = Unit { 3600, 7200, "hour", "hours" };
    const std::int64_t n = a / unit->threshold;
    // The plural starts at twice the unit, which is exactly when n reaches 2.
    return std::to_string(n) + " " + (a >= unit->pluralFrom ? unit->plural : unit->singular) + " ago";
}

std::string YCStringUtil::formatByDecimalStyle(std::optional<std::int64_t> number)
{
    // Zero and a missing number both return "0" directly, without building a formatter.
    if (!number || *number == 0)
        return "0";
    platform::NumberFormatter formatter;
    formatter.setGroupingSeparator(",");
    return formatter.stringFromNumber(*number);
}

std::string YCStringUtil::fileSize(std::int64_t bytes)
{
    const double mb = static_cast<double>(bytes) / 1024 / 1024;
    const double gb = mb / 1024;
    char text[64];
    // Switches to GB above 0.9 GB, so 950 MB shows as "0.9 GB".
    if (gb > 0.9)
        std::snprintf(text, sizeof text, "%1.1f GB", gb);
    else
        std::snprintf(text, sizeof text, "%4.1f MB", mb);
    // Trimming is needed because %4.1f pads short values with leading spaces, so 5 MB would
    // otherwise read " 5.0 MB".
    return platform::trimmed(text);
}

} // namespace kinora
