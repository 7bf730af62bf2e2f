/*
 * Formats an Error as the two parts of one log line, the description with domain and code and then
 * the userInfo entries, then logs it and aborts.
 */
#include "platform/store/UnresolvedError.h"

#include "platform/foundation/Log.h"

#include <cstdlib>

namespace platform {

namespace {

std::string describeValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::String:
        return *value.asString();
    case Value::Type::Boolean:
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real:
        // std::to_string prints six decimals, so 1.5 shows as 1.500000.
        return std::to_string(value.doubleValue());
    case Value::Type::None:
        return "(null)";
    default:
        return typeName(value.type());
    }
}

} // namespace

std::string describeError(const Error& error)
{
    return error.localizedDescription() + " (" + error.domain() + " " + std::to_string(error.code()) + ")";
}

std::string describeErrorDetails(const Error& error)
{
    std::string details = "{";
    for (const auto& [key, value] : error.userInfo()) {
        if (key == kLocalizedDescriptionKey)
            continue; // already the first part of the line
        // The separator goes before each entry but the first, so entries a = 1 and b = "x" give
        // "{a = 1; b = x}".
        if (details.size() > 1)
            details += "; ";
        details += key + " = " + describeValue(value);
    }
    return details + "}";
}

void terminateWithUnresolvedError(const Error& error)
{
    logLine(formatPlaceholders("Unresolved error %@, %@", { describeError(error), describeErrorDetails(error) }));
    std::abort();
}

} // namespace platform
