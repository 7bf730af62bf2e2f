/*
 * Formats a Date as date-only text through ICU. Each stringFromDate call builds a fresh ICU
 * formatter from the stored style, locale identifier and time zone. An empty stored locale defers
 * to Locale::currentIdentifier() at call time, and an empty stored zone leaves ICU's default zone.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Locale.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

namespace {

// Maps each Style one-to-one onto ICU's date style; the final return covers a value outside the
// four enumerators.
icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::Short: return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long: return icu::DateFormat::kLong;
    case DateFormatter::Style::Full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kLong;
}

} // namespace

DateFormatter::DateFormatter(Style style, std::string localeIdentifier, std::string timeZone)
    : m_style(style)
    , m_localeIdentifier(std::move(localeIdentifier))
    , m_timeZone(std::move(timeZone))
{
}

std::string DateFormatter::stringFromDate(Date date) const
{
    // Resolved on every call, not in the constructor, so a ScopedLocale or setCurrentIdentifier
    // made after construction still applies.
    const icu::Locale locale(m_localeIdentifier.empty() ? Locale::currentIdentifier().c_str() : m_localeIdentifier.c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icuStyle(m_style), locale));
    // When ICU cannot create a formatter the caller gets an empty string.
    if (!format)
        return {};
    // adoptTimeZone takes ownership of the newly created ICU zone.
    if (!m_timeZone.empty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(m_timeZone)));
    // UDate counts milliseconds as a double; a time_since_epoch of 1.5 s becomes 1500, and
    // duration_cast drops any sub-millisecond part.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(milliseconds), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace platform
