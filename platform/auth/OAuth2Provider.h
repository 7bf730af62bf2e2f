#pragma once

#include <string>

namespace platform::auth {

// The addresses of an OAuth 2 provider's endpoints.
struct OAuth2Provider {
    std::string authorizationURL;
    std::string tokenURL;
    std::string revocationURL;

    // The usual layout under one accounts root ("https://accounts.example.com"):
    // "/o/oauth2/auth", "/o/oauth2/token" and "/o/oauth2/revoke".
    static OAuth2Provider underRoot(const std::string& root)
    {
        return { root + "/o/oauth2/auth", root + "/o/oauth2/token", root + "/o/oauth2/revoke" };
    }
};

} // namespace platform::auth
