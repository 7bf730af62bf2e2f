#pragma once

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>

namespace platform::net::detail {

// A JSON value as a property-list value: objects as dictionaries, null as None.
Value valueFromJson(const nlohmann::json&);

} // namespace platform::net::detail
