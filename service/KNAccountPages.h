#pragma once

#include "core/ServiceEndpoints.h"

#include <string>

namespace kinora {

// The pages of the second sign-in: the accounts host's sign-in page that hands the
// session over to the mobile web site, and the rule that tells how far it got.
class KNAccountPages {
public:
    // The accounts page, whose continue address is the mobile site's sign-in hand-over
    // page (with its own next parameter encoded twice).
    static std::string secondSignInURL(const ServiceEndpoints& = ServiceEndpoints::current());

    enum class Navigation {
        Allow,   // not on the mobile site, or one of its sign-in hand-over pages
        Success, // the mobile site itself: the web session is established; stop here
    };
    // The rule applied to every address the second sign-in's web view is about to load.
    static Navigation secondSignInNavigation(const std::string& url, const ServiceEndpoints& = ServiceEndpoints::current());
};

} // namespace kinora
