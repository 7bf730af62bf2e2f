/*
 * ASCII-only text helpers: trimming against a fixed set of white-space bytes, and lowercasing and
 * case-insensitive comparison through one byte mapping.
 */
#include "platform/foundation/StringUtilities.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

char asciiLower(char c)
{
    // Bytes outside A-Z, UTF-8 bytes included, are returned unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view trimmedView(std::string_view text)
{
    const auto first = text.find_first_not_of(kWhiteSpace);
    // Empty text, or text of white space only, gives an empty view.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    // For " ab ", first is 1 and last is 2, so substr(1, 2) gives "ab".
    return text.substr(first, last - first + 1);
}

std::string trimmed(std::string_view text)
{
    return std::string(trimmedView(text));
}

std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), asciiLower);
    return lowered;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace platform
