// libFuzzer target: the links the application intercepts, under the real service and
// under a service override. The input is a link, or an override address, a line feed
// and a link. Nothing may crash, and a link names only a video ID (it becomes a file
// name) that stands in the link where a watch or short link puts it.

#include "core/ServiceEndpoints.h"
#include "core/VideoID.h"
#include "core/YCApplication.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using kinora::ServiceEndpoints;
using kinora::YCApplication;

void checkLink(const std::string& link)
{
    const auto id = YCApplication::videoIDOfLink(link);
    if (!id)
        return;
    if (!kinora::isValidVideoID(*id))
        __builtin_trap();
    if (const auto watch = link.find("watch?v="); watch != std::string::npos) {
        // The ID follows the marker and ends the link, or a parameter or fragment follows.
        const auto end = watch + 8 + id->size();
        if (link.compare(watch + 8, id->size(), *id) != 0 || (end < link.size() && link[end] != '&' && link[end] != '#'))
            __builtin_trap();
    } else if (link.find(ServiceEndpoints::current().shortLinkHost + "/" + *id) == std::string::npos
        && link.find(ServiceEndpoints {}.shortLinkHost + "/" + *id) == std::string::npos) {
        __builtin_trap();
    }
}

// An accepted override names one authority for every host, which the links built on it
// must lead back to.
void checkOverride(const ServiceEndpoints& endpoints)
{
    const auto& authority = endpoints.webHost;
    if (authority.empty() || authority.find_first_of("/?#@ \t\r\n") != std::string::npos)
        __builtin_trap();
    for (const auto* host : { &endpoints.feedHost, &endpoints.mobileWebHost, &endpoints.accountsHost, &endpoints.suggestionHost,
             &endpoints.shortLinkHost, &endpoints.appsHost })
        if (*host != authority)
            __builtin_trap();
    const auto again = ServiceEndpoints::withOverride(endpoints.secureRoot(authority));
    if (!again || again->webHost != authority || again->secureScheme != endpoints.secureScheme)
        __builtin_trap();
    if (YCApplication::videoIDOfLink(endpoints.secureRoot(endpoints.mobileWebHost) + "/watch?v=Ab0-_Cd1-_E&t=30") != "Ab0-_Cd1-_E"
        || YCApplication::videoIDOfLink(endpoints.plainRoot(endpoints.shortLinkHost) + "/Ab0-_Cd1-_E?t=30") != "Ab0-_Cd1-_E")
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lineFeed = input.find('\n');
    const std::string link(lineFeed == std::string_view::npos ? input : input.substr(lineFeed + 1));

    ServiceEndpoints::setCurrent({});
    checkLink(link);
    if (lineFeed == std::string_view::npos) {
        if (auto endpoints = ServiceEndpoints::withOverride(link)) {
            ServiceEndpoints::setCurrent(*endpoints);
            checkOverride(*endpoints);
        }
        ServiceEndpoints::setCurrent(*ServiceEndpoints::withOverride("http://127.0.0.1:8080"));
        checkLink(link);
        return 0;
    }
    if (auto endpoints = ServiceEndpoints::withOverride(std::string(input.substr(0, lineFeed)))) {
        ServiceEndpoints::setCurrent(*endpoints);
        checkOverride(*endpoints);
        checkLink(link);
    }
    return 0;
}
