#include "platform/cli/ValueJson.h"

#include "platform/cli/TerminalText.h"
#include "platform/foundation/PropertyList.h"

namespace platform::cli {

nlohmann::json toJson(const Value& value)
{
    switch (value.type()) {
    case Value::Type::None: return nullptr;
    case Value::Type::Boolean: return value.boolValue();
    case Value::Type::Integer: return value.integerValue();
    case Value::Type::Real: return value.doubleValue();
    // A stored text may hold anything (a folder name with control characters): the
    // terminal gets it escaped.
    case Value::Type::String: return terminalSafe(*value.asString());
    case Value::Type::Data: return base64Encode(*value.asData());
    case Value::Type::Date: return formatIsoDate(*value.asDate());
    case Value::Type::Array: {
        auto array = nlohmann::json::array();
        for (const auto& item : *value.asArray())
            array.push_back(toJson(item));
        return array;
    }
    case Value::Type::Dictionary: {
        auto object = nlohmann::json::object();
        for (const auto& [key, item] : *value.asDictionary())
            object[key] = toJson(item);
        return object;
    }
    }
    return nullptr;
}

std::string jsonLine(const nlohmann::json& document)
{
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string displayText(const Value& value)
{
    switch (value.type()) {
    case Value::Type::None: return "(none)";
    case Value::Type::Boolean: return value.boolValue() ? "YES" : "NO";
    // A stored text may hold anything (a folder name with control characters): the
    // terminal gets it escaped.
    case Value::Type::String: return terminalSafe(*value.asString());
    case Value::Type::Array:
    case Value::Type::Dictionary:
        return jsonLine(toJson(value));
    default: return toJson(value).dump();
    }
}

} // namespace platform::cli
