#pragma once

#include <string>
#include <string_view>

namespace kinora {

// Percent-encodes text (UTF-8) for a query value: everything but ASCII letters, digits
// and "-", ".", "_", "~" is escaped, reserved characters included, so the result never
// changes the structure of the address it is put into.
std::string urlEncoded(std::string_view text);

} // namespace kinora
