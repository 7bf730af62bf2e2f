#pragma once

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>
#include <string>

namespace platform::cli {

// Property-list values as JSON: data as base64 text, dates as ISO 8601 text.
nlohmann::json toJson(const Value&);

// A short human form for the terminal: booleans as YES / NO, strings unquoted with control
// characters escaped (terminalSafe), containers as JSON.
std::string displayText(const Value&);

// One line of JSON. Text from the network may hold invalid UTF-8: it is replaced rather
// than thrown on.
std::string jsonLine(const nlohmann::json&);

} // namespace platform::cli
