/*
 * Reads property-list values as booleans, integers, doubles or strings; numbers of any type
 * convert, strings are parsed, and other types give false, zero or empty. Also looks up dictionary
 * members and names each type.
 */
#include "platform/foundation/Value.h"

#include <cstdlib>
#include <strings.h>

namespace platform {

namespace {

// operator[] returns a reference, so a missing member needs a None value that lives for the whole
// program.
const Value kNone;

// A leading Y, y, T or t reads as true. Otherwise the leading integer decides: "12abc" gives 12
// and true, while "false" and "no" give 0 and false.
bool stringIsTrue(const std::string& s)
{
    if (s.empty())
        return false;
    const char c = s.front();
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
        return true;
    return std::strtoll(s.c_str(), nullptr, 10) != 0;
}

} // namespace

bool Value::boolValue() const
{
    switch (type()) {
    case Type::Boolean: return std::get<bool>(m_storage);
    case Type::Integer: return std::get<std::int64_t>(m_storage) != 0;
    case Type::Real: return std::get<double>(m_storage) != 0.0;
    case Type::String: return stringIsTrue(std::get<std::string>(m_storage));
    default: return false;
    }
}

std::int64_t Value::integerValue() const
{
    switch (type()) {
    case Type::Boolean: return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(m_storage);
    case Type::Real: {
        const double d = std::get<double>(m_storage);
        // Out-of-range conversions are undefined behaviour; clamp like a saturating cast.
        if (!(d == d))
            return 0;
        // Example: 1e19 gives INT64_MAX. Within range the cast truncates toward zero, so 3.9 gives
        // 3 and -3.9 gives -3.
        if (d >= 9.2e18)
            return INT64_MAX;
        if (d <= -9.2e18)
            return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    // strtoll reads the leading digits and stops there: "42px" gives 42, and "abc" gives 0.
    case Type::String: return std::strtoll(std::get<std::string>(m_storage).c_str(), nullptr, 10);
    default: return 0;
    }
}

double Value::doubleValue() const
{
    switch (type()) {
    case Type::Boolean: return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(m_storage));
    case Type::Real: return std::get<double>(m_storage);
    case Type::String: return std::strtod(std::get<std::string>(m_storage).c_str(), nullptr);
    default: return 0.0;
    }
}

std::string Value::stringValue() const
{
    if (const auto* s = asString())
        return *s;
    return {};
}

const Value& Value::operator[](const std::string& key) const
{
    if (const auto* dict = asDictionary()) {
        if (auto it = dict->find(key); it != dict->end())
            return it->second;
    }
    return kNone;
}

const char* typeName(Value::Type type)
{
    switch (type) {
    case Value::Type::None: return "none";
    case Value::Type::Boolean: return "boolean";
    case Value::Type::Integer: return "integer";
    case Value::Type::Real: return "real";
    case Value::Type::String: return "string";
    case Value::Type::Data: return "data";
    case Value::Type::Date: return "date";
    case Value::Type::Array: return "array";
    case Value::Type::Dictionary: return "dictionary";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

} // namespace platform
