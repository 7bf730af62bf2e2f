#pragma once

#include "platform/foundation/Result.h"

#include <string>

namespace platform::auth {

// Proof Key for Code Exchange (RFC 7636) and the other random values of an
// authorization: the code verifier stays with the application, its S256 challenge goes
// out with the authorization request.
struct OAuth2PKCE {
    std::string verifier;
    std::string challenge;
    static constexpr const char* kMethod = "S256";

    // A fresh verifier (43 characters from 32 random bytes) and its challenge.
    static Result<OAuth2PKCE> generate();
    // base64url(SHA-256(verifier)) without padding.
    static std::string s256Challenge(const std::string& verifier);
    // base64url text of that many cryptographically random bytes (state values).
    static Result<std::string> randomToken(std::size_t bytes);
    static std::string base64Url(const unsigned char* data, std::size_t length);
};

} // namespace platform::auth
