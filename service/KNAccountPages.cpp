#include "service/KNAccountPages.h"

#include "service/UrlEncoded.h"

namespace kinora {

std::string KNAccountPages::secondSignInURL(const ServiceEndpoints& endpoints)
{
    const auto continueValue = urlEncoded(endpoints.plainScheme + "://") + urlEncoded(endpoints.mobileWebHost)
        + "%2Fsignin%3Faction_handle_signin%3Dtrue%26nomobiletemp%3D1%26warned%3D1%26feature%3Dmobile%26next%3D%252F%26hl%3Den_US";
    return endpoints.secureRoot(endpoints.accountsHost) + "/ServiceLogin?uilel=3&service=youtube&passive=true&continue=" + continueValue
        + "&hl=en_US&ltmpl=mobile";
}

KNAccountPages::Navigation KNAccountPages::secondSignInNavigation(const std::string& url, const ServiceEndpoints& endpoints)
{
    // "On the mobile site" means the address starts there; an address that only names
    // the site in a parameter (the accounts page's continue value) is not on it.
    const auto plainRoot = endpoints.plainRoot(endpoints.mobileWebHost) + "/";
    const auto secureRoot = endpoints.secureRoot(endpoints.mobileWebHost) + "/";
    const bool onMobileSite = url.rfind(plainRoot, 0) == 0 || url.rfind(secureRoot, 0) == 0;
    if (!onMobileSite)
        return Navigation::Allow;
    if (url.find("sign") != std::string::npos)
        return Navigation::Allow;
    return Navigation::Success;
}

} // namespace kinora
