#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace platform::net {

// One cookie of the cookie storage. A domain that starts with "." also matches the
// domain's subdomains; one without it matches that host only.
struct HTTPCookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path { "/" };
    // Nothing: a session cookie.
    std::optional<Date> expiresDate;
    bool secure { false };
    bool httpOnly { false };

    // The property dictionary, with the platform's keys: "Name", "Value", "Domain",
    // "Path", "Expires" (a date; absent for a session cookie), "Discard" ("TRUE" for a
    // session cookie), "Secure" and "HttpOnly" ("TRUE" when set), "Version" ("0").
    Dictionary properties() const;
    // A cookie from such a dictionary; nothing when a required entry is missing, has the
    // wrong type, or holds characters a cookie cannot carry.
    static std::optional<HTTPCookie> cookieWithProperties(const Dictionary&);

    // libcurl's cookie-file line (Netscape format), and back.
    std::string netscapeLine() const;
    static std::optional<HTTPCookie> fromNetscapeLine(const std::string&);

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    // Same name, domain and path: the same cookie, whatever its value.
    bool sameIdentity(const HTTPCookie& other) const { return name == other.name && domain == other.domain && path == other.path; }

    bool operator==(const HTTPCookie&) const = default;
};

} // namespace platform::net
