#pragma once

#include <optional>
#include <string>

namespace platform::net {

// The origin of an http or https address: scheme, host and port, with the scheme and
// host in lower case and the scheme's default port filled in, so that
// "HTTPS://Feed.Example" and "https://feed.example:443/x" are one origin. Credentials
// in an address ("http://a@b/") belong to no origin's host: b is the host.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    long port { 0 };

    // Nothing for a text that is not an absolute http or https address.
    static std::optional<UrlOrigin> of(const std::string& url);

    bool operator==(const UrlOrigin&) const = default;
};

// Whether both are http or https addresses of the same origin.
bool isSameOrigin(const std::string& url, const std::string& other);

} // namespace platform::net
