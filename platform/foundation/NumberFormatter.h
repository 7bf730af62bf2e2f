#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// A number formatter in decimal style for one locale (ICU underneath). The grouping
// sizes are the locale's; the grouping separator can be fixed by the caller.
class NumberFormatter {
public:
    // localeIdentifier: empty for the current locale (platform::Locale).
    explicit NumberFormatter(std::string localeIdentifier = {});

    void setGroupingSeparator(std::string separator) { m_groupingSeparator = std::move(separator); }

    std::string stringFromNumber(std::int64_t) const;

private:
    std::string m_localeIdentifier;
    std::optional<std::string> m_groupingSeparator;
};

} // namespace platform
