#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace platform::gdata::detail {

// An RFC 3339 date-time as Atom writes it ("2013-05-01T12:34:56.000Z", or with an offset
// "+02:00"); absent when the text is not one or lies outside the years 1900 to 2200.
std::optional<Date> parseAtomDate(std::string_view);

} // namespace platform::gdata::detail
