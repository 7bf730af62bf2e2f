#pragma once

#include "platform/foundation/Result.h"

#include <optional>
#include <string>

namespace kinora {

// Every host the program talks to, in one place. No other code spells a host: addresses
// are built from these fields. A service override (--service URL or KINORA_SERVICE)
// points all of them at one server, such as the stand-in service on loopback.
struct ServiceEndpoints {
    std::string secureScheme { "https" };
    std::string plainScheme { "http" };
    std::string feedHost { "gdata.youtube.com" };
    std::string webHost { "www.youtube.com" };
    std::string mobileWebHost { "m.youtube.com" };
    std::string accountsHost { "accounts.google.com" };
    std::string suggestionHost { "suggestqueries.google.com" };
    std::string shortLinkHost { "youtu.be" };
    // The maker's own host: the list of its other applications lives at kAppsListPath.
    std::string appsHost { "apps.kinora.app" };

    static constexpr const char* kAppsListPath = "/more/apps.plist";

    // "https://host" (or the override's scheme).
    std::string secureRoot(const std::string& host) const { return secureScheme + "://" + host; }
    // "http://host" (or the override's scheme).
    std::string plainRoot(const std::string& host) const { return plainScheme + "://" + host; }

    // Replaces scheme, host and port of every endpoint with those of url, which must be
    // "http://host[:port]" or "https://host[:port]" with nothing after an optional "/".
    static platform::Result<ServiceEndpoints> withOverride(const std::string& url);

    // A copy of the process-wide configuration (the real service unless an override was
    // applied). A copy, because resolver and suggestion threads read it while the main
    // thread may set another.
    static ServiceEndpoints current();
    static void setCurrent(ServiceEndpoints);
    // Applies an explicit override, else KINORA_SERVICE if set; keeps the defaults otherwise.
    static platform::Status configure(const std::optional<std::string>& overrideURL);
};

} // namespace kinora
