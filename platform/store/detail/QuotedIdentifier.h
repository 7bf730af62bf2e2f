#pragma once

#include <string>

namespace platform::detail {

// An entity or attribute name as an SQL identifier. Names come from the model, never from
// data, and hold no quotes.
inline std::string quotedIdentifier(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace platform::detail
