/*
 * CLI11 validator that parses the option text with std::from_chars. It returns an error message,
 * or an empty string when the value is accepted.
 */
#include "platform/cli/NumberRange.h"

#include <charconv>

namespace platform::cli {

NumberRange::NumberRange(long long minimum, long long maximum)
    : CLI::Validator(std::to_string(minimum) + " to " + std::to_string(maximum))
{
    func_ = [minimum, maximum](std::string& value) -> std::string {
        const std::string range = std::to_string(minimum) + " to " + std::to_string(maximum);
        long long number = 0;
        const auto* end = value.data() + value.size();
        const auto [next, error] = std::from_chars(value.data(), end, number);
        // Text such as "3x" parses only a prefix, which next != end rejects. A leading '+' or a
        // space also fails here.
        if (value.empty() || error == std::errc::invalid_argument || next != end)
            return "must be a number from " + range + ", not \"" + value + "\"";
        // A value too large for long long fails as out of range, not as not a number.
        if (error == std::errc::result_out_of_range || number < minimum || number > maximum)
            return "must be from " + range + ", not " + value;
        return {};
    };
}

} // namespace platform::cli
