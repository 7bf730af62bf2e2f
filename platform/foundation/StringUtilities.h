#pragma once

#include <string>
#include <string_view>

namespace platform {

// White space here is what the C locale calls space: " \t\n\v\f\r". Letters are ASCII:
// these helpers are for protocol text (header names, hosts, keys), not for user text.

// The text without white space at either end. The view points into the argument.
std::string_view trimmedView(std::string_view);
std::string trimmed(std::string_view);

// A-Z turned into a-z; every other byte unchanged.
std::string asciiLowercased(std::string_view);
bool equalsIgnoringAsciiCase(std::string_view, std::string_view);

} // namespace platform
