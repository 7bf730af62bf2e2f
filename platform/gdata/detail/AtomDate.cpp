/*
 * Parses an Atom date-time by fixed character positions: the date and time fields, then an
 * optional fraction, then Z or a ±hh:mm offset, and the text must be fully used up. The offset is
 * subtracted so the result is UTC, and the calendar check is left to std::chrono.
 */
#include "platform/gdata/detail/AtomDate.h"

#include <chrono>
#include <charconv>

namespace platform::gdata::detail {

namespace {

// Reads exactly `count` decimal digits starting at `at`, and fails when the text is too short or
// any character is not a digit. On failure `out` is left unchanged.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out)
{
    if (at + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

} // namespace

std::optional<Date> parseAtomDate(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The four-digit year read checks its own bounds, and size < 19 is tested before any character
    // past index 3 is read, so short text fails without reading out of range.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-'
        || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2, hour)
        || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    std::chrono::milliseconds fraction { 0 };
    if (at < text.size() && text[at] == '.') {
        ++at;
        int scale = 100;
        long long millis = 0;
        const std::size_t start = at;
        // Only the first three fraction digits count (scale 100, 10, 1, then 0); later digits are
        // read but dropped, so ".1234" gives 123 ms and ".5" gives 500 ms.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (scale > 0) {
                millis += (text[at] - '0') * scale;
                scale /= 10;
            }
            ++at;
        }
        // A dot with no digit after it is not a date.
        if (at == start)
            return std::nullopt;
        fraction = std::chrono::milliseconds(millis);
    }
    int offsetMinutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offsetHours = 0, offsetMins = 0;
        // at + 3 >= size guards the read of text[at + 3]; the hours sit at at+1..at+2 and the
        // minutes at at+4..at+5, so at moves past six characters.
        if (!digits(text, at + 1, 2, offsetHours) || at + 3 >= text.size() || text[at + 3] != ':' || !digits(text, at + 4, 2, offsetMins)
            || offsetHours > 23 || offsetMins > 59)
            return std::nullopt;
        // "-05:30" gives -330 minutes.
        offsetMinutes = (offsetHours * 60 + offsetMins) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    // Dates count nanoseconds in 64 bits, which ends in 2262; no feed date is outside this.
    if (at != text.size() || year < 1900 || year > 2200 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day)) };
    // The day is only checked here, against its month and year, so 2013-02-30 is rejected.
    if (!date.ok())
        return std::nullopt;
    // Subtracting the offset turns local time into UTC: 12:00+02:00 becomes 10:00. Minute values
    // below 0 or above 59, and a leap second 60, carry over through the durations.
    const auto time = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute - offsetMinutes)
        + std::chrono::seconds(second) + fraction;
    return Date(std::chrono::time_point_cast<Date::duration>(time));
}

} // namespace platform::gdata::detail
