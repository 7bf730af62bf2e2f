#include "platform/gdata/Query.h"

#include <algorithm>

namespace platform::gdata {

void Query::setParameter(const std::string& name, std::string value)
{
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

std::string Query::percentEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::string Query::fullURL() const
{
    std::string url = m_feedURL;
    if (m_parameters.empty())
        return url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : m_parameters) {
        url += separator;
        url += percentEncoded(name);
        url += '=';
        url += percentEncoded(value);
        separator = '&';
    }
    return url;
}

} // namespace platform::gdata
