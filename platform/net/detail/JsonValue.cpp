/*
 * Converts a parsed nlohmann JSON tree into the platform's Value by recursing through arrays and
 * objects, counting depth from zero at the root. valueFromJson is the only entry point.
 */
#include "platform/net/detail/JsonValue.h"

namespace platform::net::detail {

namespace {

// Deeper structures are cut off: the conversion recurses, and no answer we read nests
// anywhere near this.
constexpr int kMaxDepth = 64;

Value convert(const nlohmann::json& json, int depth)
{
    // Past kMaxDepth a subtree becomes an empty Value, as null does. Containers at depths 0
    // through 64 convert fully, and anything at depth 65 comes back empty.
    if (depth > kMaxDepth)
        return Value();
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = json.get<std::uint64_t>();
        // Numbers above INT64_MAX, such as 18446744073709551615, become doubles and may lose
        // precision. Smaller unsigned numbers fit int64 exactly.
        if (number > static_cast<std::uint64_t>(INT64_MAX))
            return Value(static_cast<double>(number));
        return Value(static_cast<std::int64_t>(number));
    }
    case nlohmann::json::value_t::number_float:
        return Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Array array;
        array.reserve(json.size());
        for (const auto& item : json)
            array.push_back(convert(item, depth + 1));
        return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        Dictionary dictionary;
        for (const auto& [key, item] : json.items())
            dictionary.emplace(key, convert(item, depth + 1));
        return Value(std::move(dictionary));
    }
    default:
        // Null, and any type not handled above, yields an empty Value.
        return Value();
    }
}

} // namespace

Value valueFromJson(const nlohmann::json& json)
{
    return convert(json, 0);
}

} // namespace platform::net::detail
