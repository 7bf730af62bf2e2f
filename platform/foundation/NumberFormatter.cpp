/*
 * Formats an integer with ICU's decimal style for the stored locale, building a new ICU formatter
 * on every call, so the object itself holds only a locale name and an optional separator.
 */
#include "platform/foundation/NumberFormatter.h"

#include "platform/foundation/Locale.h"

#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

NumberFormatter::NumberFormatter(std::string localeIdentifier)
    : m_localeIdentifier(std::move(localeIdentifier))
{
}

std::string NumberFormatter::stringFromNumber(std::int64_t number) const
{
    // An empty identifier is resolved on each call, so a later change of the current locale shows
    // up in the next result.
    const icu::Locale locale(m_localeIdentifier.empty() ? Locale::currentIdentifier().c_str() : m_localeIdentifier.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    // If ICU cannot build a formatter, plain digits come back without grouping, e.g. 1234567 gives
    // "1234567".
    if (U_FAILURE(status) || !format)
        return std::to_string(number);
    format->setGroupingUsed(true);
    if (m_groupingSeparator) {
        // The separator can only be replaced on a DecimalFormat; any other formatter keeps the
        // locale's separator.
        if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get())) {
            icu::DecimalFormatSymbols symbols(*decimal->getDecimalFormatSymbols());
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, icu::UnicodeString::fromUTF8(*m_groupingSeparator));
            decimal->setDecimalFormatSymbols(symbols);
        }
    }
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(number), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace platform
