/*
 * Converts a cookie between the platform's property dictionary and libcurl's tab-separated
 * Netscape cookie-file line, in both directions. properties pairs with cookieWithProperties, and
 * netscapeLine pairs with fromNetscapeLine; both parsers return nothing on malformed input.
 * cookieWithProperties refuses control characters, so an accepted cookie's fields cannot spill
 * tabs or line breaks into the line netscapeLine writes.
 */
#include "platform/net/HTTPCookie.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace platform::net {

namespace {

// Put before the domain column of an HttpOnly cookie. A domain that already began with it would
// read back as HttpOnly with a shorter domain, so cookieWithProperties refuses such domains.
constexpr const char* kHttpOnlyPrefix = "#HttpOnly_";

// Tabs and line breaks would break the line format; control characters and the
// separators a header uses have no place in a cookie either.
bool isCarriable(const std::string& text, bool allowSeparators)
{
    // True only when no byte is below 0x20 or is DEL; with allowSeparators false, ';', ',', space
    // and '=' fail too. For example, "a b" fails as a name but passes as a value.
    return std::none_of(text.begin(), text.end(), [allowSeparators](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
        return !allowSeparators && (c == ';' || c == ',' || c == ' ' || c == '=');
    });
}

// Null for an absent key and for a value that is not a string alike, so callers treat a wrongly
// typed entry as a missing one.
const std::string* stringEntry(const Dictionary& properties, const char* key)
{
    const auto found = properties.find(key);
    return found == properties.end() ? nullptr : found->second.asString();
}

// An absent flag reads as false; a present one is whatever its boolValue gives.
bool flagEntry(const Dictionary& properties, const char* key)
{
    const auto found = properties.find(key);
    return found != properties.end() && found->second.boolValue();
}

// Keeps empty fields, so n tabs give n+1 fields: "a\t\tb" gives "a", "", "b", and a trailing tab
// gives a final empty field.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

// Writes only one of Expires and Discard, and adds Secure and HttpOnly only when set;
// cookieWithProperties reads the absent flags as false.
Dictionary HTTPCookie::properties() const
{
    Dictionary properties {
        { "Name", name },
        { "Value", value },
        { "Domain", domain },
        { "Path", path },
        { "Version", "0" },
    };
    if (expiresDate)
        properties["Expires"] = *expiresDate;
    else
        properties["Discard"] = "TRUE";
    if (secure)
        properties["Secure"] = "TRUE";
    if (httpOnly)
        properties["HttpOnly"] = "TRUE";
    return properties;
}

std::optional<HTTPCookie> HTTPCookie::cookieWithProperties(const Dictionary& properties)
{
    const auto* name = stringEntry(properties, "Name");
    const auto* value = stringEntry(properties, "Value");
    const auto* domain = stringEntry(properties, "Domain");
    // Name and domain must be non-empty strings, and a bare "." is refused as a domain.
    if (!name || !value || !domain || name->empty() || domain->empty() || *domain == ".")
        return std::nullopt;
    HTTPCookie cookie;
    cookie.name = *name;
    cookie.value = *value;
    cookie.domain = *domain;
    if (const auto found = properties.find("Path"); found != properties.end()) {
        const auto* path = found->second.asString();
        // A Path or Expires entry of the wrong type refuses the whole cookie rather than being
        // skipped; an empty Path keeps the default "/".
        if (!path)
            return std::nullopt;
        if (!path->empty())
            cookie.path = *path;
    }
    if (const auto found = properties.find("Expires"); found != properties.end()) {
        const auto* date = found->second.asDate();
        if (!date)
            return std::nullopt;
        cookie.expiresDate = *date;
    }
    // Discard wins over any Expires, so a dictionary holding both yields a session cookie.
    if (flagEntry(properties, "Discard"))
        cookie.expiresDate.reset();
    cookie.secure = flagEntry(properties, "Secure");
    cookie.httpOnly = flagEntry(properties, "HttpOnly");

    // A value may hold spaces and '=' but not ';'. Reading path[0] is in range because path is
    // either a non-empty given path or the default "/".
    if (!isCarriable(cookie.name, false) || !isCarriable(cookie.value, true) || !isCarriable(cookie.domain, false)
        || !isCarriable(cookie.path, true) || cookie.path[0] != '/' || cookie.value.find(';') != std::string::npos
        || cookie.domain.rfind(kHttpOnlyPrefix, 0) == 0)
        return std::nullopt;
    return cookie;
}

// Example: a secure session cookie id=7 for ".host.test" with path "/" gives
// ".host.test\tTRUE\t/\tTRUE\t0\tid\t7".
std::string HTTPCookie::netscapeLine() const
{
    std::int64_t expires = 0;
    if (expiresDate) {
        // A date before the epoch truncates to zero or below, and the clamp then makes it 1.
        expires = std::chrono::duration_cast<std::chrono::seconds>(expiresDate->time_since_epoch()).count();
        // 0 means a session cookie to libcurl; an expiry at the epoch is long past anyway.
        expires = std::max<std::int64_t>(expires, 1);
    }
    // The subdomain column is derived from the leading dot, the inverse of what fromNetscapeLine
    // does.
    const bool includeSubdomains = !domain.empty() && domain[0] == '.';
    return (httpOnly ? kHttpOnlyPrefix : "") + domain + '\t' + (includeSubdomains ? "TRUE" : "FALSE") + '\t' + path + '\t'
        + (secure ? "TRUE" : "FALSE") + '\t' + std::to_string(expires) + '\t' + name + '\t' + value;
}

std::optional<HTTPCookie> HTTPCookie::fromNetscapeLine(const std::string& line)
{
    auto fields = splitTabs(line);
    // Six fields means the value column is missing; it is read as an empty value.
    if (fields.size() != 7 && fields.size() != 6)
        return std::nullopt;
    if (fields.size() == 6) // a cookie without a value
        fields.push_back({});
    HTTPCookie cookie;
    cookie.domain = fields[0];
    if (cookie.domain.rfind(kHttpOnlyPrefix, 0) == 0) {
        cookie.httpOnly = true;
        cookie.domain.erase(0, std::string(kHttpOnlyPrefix).size());
    }
    // libcurl notes subdomain matching in its own column; the leading dot says the same here.
    if (fields[1] == "TRUE" && !cookie.domain.empty() && cookie.domain[0] != '.')
        cookie.domain.insert(cookie.domain.begin(), '.');
    cookie.path = fields[2].empty() ? "/" : fields[2];
    cookie.secure = fields[3] == "TRUE";
    std::int64_t expires = 0;
    const auto& text = fields[4];
    // The expiry must begin with a number; an empty or non-numeric column refuses the line.
    if (std::from_chars(text.data(), text.data() + text.size(), expires).ec != std::errc())
        return std::nullopt;
    // Zero or a negative expiry leaves the cookie session-only.
    if (expires > 0)
        cookie.expiresDate = Date(std::chrono::seconds(expires));
    cookie.name = fields[5];
    cookie.value = fields[6];
    // Only name and domain are required here; the character checks of cookieWithProperties are not
    // repeated.
    if (cookie.name.empty() || cookie.domain.empty())
        return std::nullopt;
    return cookie;
}

} // namespace platform::net
