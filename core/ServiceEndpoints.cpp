#include "core/ServiceEndpoints.h"

#include <cstdlib>
#include <mutex>
#include <regex>

namespace kinora {

namespace {

std::mutex g_mutex;
ServiceEndpoints g_current; // guarded by g_mutex

} // namespace

platform::Result<ServiceEndpoints> ServiceEndpoints::withOverride(const std::string& url)
{
    // Host names, IPv4 addresses or bracketed IPv6 literals, with an optional port.
    static const std::regex pattern(R"(^(https?)://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:([0-9]{1,5}))?/?$)");
    std::smatch match;
    if (!std::regex_match(url, match, pattern))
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
