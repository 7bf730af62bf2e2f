/*
 * Keeps query parameters as ordered name-value pairs and appends them, percent-encoded, to the
 * feed address to form the request URL.
 */
#include "platform/gdata/Query.h"

#include "platform/net/PercentEncoding.h"

#include <algorithm>

namespace platform::gdata {

void Query::setParameter(const std::string& name, std::string value)
{
    // Setting an existing name replaces its value in place and keeps its position; a new name goes
    // at the end.
    for (auto& [existing, existingValue] : m_parameters) {
        if (existing == name) {
            existingValue = std::move(value);
            return;
        }
    }
    m_parameters.emplace_back(name, std::move(value));
}

void Query::removeParameter(const std::string& name)
{
    std::erase_if(m_parameters, [&](const auto& parameter) { return parameter.first == name; });
}

std::optional<std::string> Query::parameter(const std::string& name) const
{
    for (const auto& [existing, value] : m_parameters) {
        if (existing == name)
            return value;
    }
    return std::nullopt;
}

std::string Query::fullURL() const
{
    std::string url = m_feedURL;
    if (m_parameters.empty())
        return url;
    // An address that already holds "?" gets "&" before the first pair; for example "f?a=1"
    // becomes "f?a=1&" followed by the encoded name, "=" and the encoded value.
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : m_parameters) {
        url += separator;
        url += net::percentEncoded(name);
        url += '=';
        url += net::percentEncoded(value);
        separator = '&';
    }
    return url;
}

} // namespace platform::gdata
