#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace platform {

// Writes dates in one of the locale's styles, date only (ICU underneath).
class DateFormatter {
public:
    enum class Style { Short, Medium, Long, Full };

    // localeIdentifier: empty for the current locale; timeZone: empty for the device's.
    explicit DateFormatter(Style, std::string localeIdentifier = {}, std::string timeZone = {});

    std::string stringFromDate(Date) const;

private:
    Style m_style;
    std::string m_localeIdentifier;
    std::string m_timeZone;
};

} // namespace platform
