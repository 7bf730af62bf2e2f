#include "core/ServiceEndpoints.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <regex>

namespace kinora {

namespace {

constexpr std::size_t kMaxOverrideLength = 8 + 253 + 6 + 1;

std::mutex g_mutex;
ServiceEndpoints g_current; // guarded by g_mutex

// A host name of dot-separated labels (letters, digits and inner hyphens, 1 to 63 each),
// an IPv4 address in its four-part form, or a bracketed IPv6 literal.
bool isValidHost(const std::string& host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr address {};
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1;
    }
    if (host.empty() || host.size() > 253)
        return false;
    bool allDigits = true;
    std::size_t start = 0;
    while (start <= host.size()) {
        const auto end = std::min(host.find('.', start), host.size());
        const auto label = std::string_view(host).substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
            allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
        }
        start = end + 1;
    }
    if (allDigits) {
        in_addr address {};
        return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
    }
    return true;
}

} // namespace

platform::Result<ServiceEndpoints> ServiceEndpoints::withOverride(const std::string& url)
{
    if (url.empty())
        return platform::Error("ServiceEndpoints", 1, "The service URL is empty: expected http://HOST[:PORT]");
    // The matcher below recurses once per character, so a long enough address (an
    // environment variable can hold megabytes) would overflow the stack. None longer than
    // "https://", a host of 253 characters, ":65535" and "/" can be valid.
    if (url.size() > kMaxOverrideLength)
        return platform::Error("ServiceEndpoints", 1, "The service URL is too long: expected http://HOST[:PORT]");
    // Host names, IPv4 addresses or bracketed IPv6 literals, with an optional port.
    static const std::regex pattern(R"(^(https?)://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:([0-9]{1,5}))?/?$)");
    std::smatch match;
    if (!std::regex_match(url, match, pattern) || !isValidHost(match[2].str()))
        return platform::Error("ServiceEndpoints", 1, "Invalid service URL \"" + url + "\": expected http://HOST[:PORT]");
    if (match[4].matched) {
        const long port = std::strtol(match[4].str().c_str(), nullptr, 10);
        if (port < 1 || port > 65535)
            return platform::Error("ServiceEndpoints", 1, "Invalid port in service URL \"" + url + "\"");
    }
    const std::string authority = match[2].str() + match[3].str();
    ServiceEndpoints endpoints;
    endpoints.secureScheme = match[1].str();
    endpoints.plainScheme = match[1].str();
    for (auto* host : { &endpoints.feedHost, &endpoints.webHost, &endpoints.mobileWebHost, &endpoints.accountsHost,
             &endpoints.suggestionHost, &endpoints.shortLinkHost, &endpoints.appsHost })
        *host = authority;
    return endpoints;
}

ServiceEndpoints ServiceEndpoints::current()
{
    std::lock_guard lock(g_mutex);
    return g_current;
}

void ServiceEndpoints::setCurrent(ServiceEndpoints endpoints)
{
    std::lock_guard lock(g_mutex);
    g_current = std::move(endpoints);
}

platform::Status ServiceEndpoints::configure(const std::optional<std::string>& overrideURL)
{
    std::optional<std::string> url = overrideURL;
    if (!url) {
        if (const char* fromEnvironment = std::getenv("KINORA_SERVICE"); fromEnvironment && *fromEnvironment)
            url = fromEnvironment;
    }
    if (!url) {
        setCurrent(ServiceEndpoints {});
        return platform::success();
    }
    auto endpoints = withOverride(*url);
    if (!endpoints)
        return endpoints.error();
    setCurrent(std::move(*endpoints));
    return platform::success();
}

} // namespace kinora
