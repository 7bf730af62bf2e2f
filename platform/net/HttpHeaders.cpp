/*
 * Stores header fields as an ordered list of name/value pairs; every lookup, removal and
 * replacement matches names through namesEqual, ignoring ASCII case.
 */
#include "platform/net/HttpHeaders.h"

#include "platform/foundation/StringUtilities.h"

#include <algorithm>
#include <cctype>

namespace platform::net {

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b)
{
    return equalsIgnoringAsciiCase(a, b);
}

void HttpHeaders::set(std::string_view name, std::string value)
{
    // Dropping every match first leaves exactly one field of that name, appended at the end rather
    // than at its old position.
    remove(name);
    m_fields.emplace_back(std::string(name), std::move(value));
}

void HttpHeaders::add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name)
{
    std::erase_if(m_fields, [&](const Field& field) { return namesEqual(field.first, name); });
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const
{
    for (const auto& [fieldName, fieldValue] : m_fields) {
        if (namesEqual(fieldName, name))
            return fieldValue;
    }
    return std::nullopt;
}

std::string HttpHeaders::value(std::string_view name) const
{
    // A missing field and a field with an empty value both give an empty string; use get to tell
    // them apart.
    return get(name).value_or(std::string());
}

} // namespace platform::net
