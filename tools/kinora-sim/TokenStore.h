#pragma once

#include "platform/foundation/Result.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sim {

// OAuth 2 grants of the stand-in's accounts host: authorization codes bound to a PKCE
// challenge, access tokens and refresh tokens. Errors carry the OAuth error code
// ("invalid_grant", "invalid_request", ...) as their domain. Safe from any thread.
class TokenStore {
public:
    struct Grant {
        std::string accessToken;
        std::string refreshToken;
        int expiresIn { 3600 };
    };

    enum class State { Valid, Expired, Revoked, Unknown };
    struct Check {
        State state { State::Unknown };
        std::string user;
    };

    explicit TokenStore(std::uint64_t seed) : m_seed(seed) {}

    std::string issueCode(const std::string& user, const std::string& clientId, const std::string& redirectUri,
        const std::string& challenge, const std::string& challengeMethod);
    platform::Result<Grant> exchangeCode(const std::string& code, const std::string& clientId,
        const std::string& redirectUri, const std::string& verifier);
    platform::Result<Grant> refresh(const std::string& refreshToken, const std::string& clientId);
    // Revokes an access token, or a refresh token and every access token it gave.
    bool revoke(const std::string& token);

    // A grant for the user without the authorization pages (tests and demos).
    Grant issue(const std::string& user, const std::string& clientId = "kinora-sim");

    Check check(const std::string& accessToken) const;
    // Makes a token (or all of them) expired now, so tests need not wait an hour.
    void expire(const std::string& accessToken);
    void expireAll();
    void clear();

    // base64url(SHA-256(verifier)) without padding, the S256 challenge of RFC 7636.
    static std::string s256Challenge(const std::string& verifier);

private:
    using Clock = std::chrono::steady_clock;
    struct Code {
        std::string user, clientId, redirectUri, challenge, method;
        Clock::time_point expires;
    };
    struct Access {
        std::string user, refreshToken;
        Clock::time_point expires;
        bool revoked { false };
    };
    struct Refresh {
        std::string user, clientId;
        bool revoked { false };
    };

    static constexpr std::size_t kMaxCodes = 1000;
    static constexpr std::size_t kMaxAccessTokens = 10000;

    std::string token(std::string_view prefix, std::size_t length); // needs m_mutex held
    Grant grantLocked(const std::string& user, const std::string& clientId, const std::string& refreshToken);

    const std::uint64_t m_seed;
    mutable std::mutex m_mutex;
    std::uint64_t m_counter { 0 };           // guarded by m_mutex
    std::map<std::string, Code> m_codes;     // guarded by m_mutex
    std::map<std::string, Access> m_access;  // guarded by m_mutex
    std::map<std::string, Refresh> m_refresh; // guarded by m_mutex
};

} // namespace sim
