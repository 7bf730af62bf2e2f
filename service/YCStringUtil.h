#pragma once

#include "platform/foundation/Value.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kinora {

// The fixed formats of durations, ages, counts and file sizes shown to the user and
// copied into the store. Stateless.
class YCStringUtil {
public:
    // "mm:ss" below an hour, "h:mm:ss" from an hour on. The number's integer value
    // counts; nothing counts as 0.
    static std::string formatDurationWithNumber(std::optional<double> seconds);
    static std::string formatDurationWithInteger(std::int64_t seconds);

    // "Just now", "%d minute(s) ago" ... "%d year(s) ago" (fixed English words).
    // now is the wall clock unless a caller passes its own.
    static std::string timeAgoSinceDate(platform::Date, platform::Date now = std::chrono::system_clock::now());

    // "0" for 0 or nothing; otherwise decimal style in the current locale with "," as
    // the grouping separator.
    static std::string formatByDecimalStyle(std::optional<std::int64_t> number);

    // "%4.1f MB", or "%1.1f GB" above 0.9 GB, trimmed.
    static std::string fileSize(std::int64_t bytes);
};

} // namespace kinora
