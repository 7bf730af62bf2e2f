#pragma once

#include <string>
#include <string_view>

namespace platform::net {

// The text with every byte but ASCII letters, digits and "-._~" percent-encoded (upper-case
// hex): safe as a path segment, a query name or value, or a form field.
std::string percentEncoded(std::string_view text);

} // namespace platform::net
