#pragma once

#include "platform/auth/OAuth2Provider.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/gdata/Authorizer.h"
#include "platform/net/HttpRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::auth {

// An OAuth 2 authorization: the client's identity and the tokens the provider granted.
// It authorizes a request with "Authorization: Bearer <access token>", refreshing the
// access token first when it has expired or is about to. A refresh that succeeds is
// written back to the keychain item the authorization came from. Main thread only;
// completions run on the main run loop. Tokens are never logged.
class OAuth2Authentication final : public gdata::Authorizer, public std::enable_shared_from_this<OAuth2Authentication> {
public:
    using Completion = std::function<void(Status)>;
    using WallClock = std::function<Date()>;

    // An access token is refreshed this long before it expires.
    static constexpr std::chrono::seconds kRefreshMargin { 60 };

    OAuth2Authentication(OAuth2Provider, std::string clientID, std::string clientSecret);

    const OAuth2Provider& provider() const { return m_provider; }
    const std::string& clientID() const { return m_clientID; }
    const std::string& clientSecret() const { return m_clientSecret; }
    const std::string& accessToken() const { return m_accessToken; }
    const std::string& refreshToken() const { return m_refreshToken; }
    const std::string& scope() const { return m_scope; }
    const std::string& tokenType() const { return m_tokenType; }
    std::optional<Date> expirationDate() const { return m_expirationDate; }
    void setExpirationDate(std::optional<Date> date) { m_expirationDate = date; }

    // The keychain item refreshed tokens are saved to (none: not saved).
    const std::string& keychainItemName() const { return m_keychainItemName; }
    void setKeychainItemName(std::string name) { m_keychainItemName = std::move(name); }

    // Whether requests can be authorized: there is an access token or a refresh token.
    bool canAuthorize() const { return !m_accessToken.empty() || !m_refreshToken.empty(); }
    // No access token, or one that expires within the margin.
    bool shouldRefreshAccessToken() const;

    // Takes the tokens of a token endpoint's JSON answer. A refresh answer without a
    // refresh token keeps the one held.
    Status setKeysForResponse(const std::string& json);
    // The text kept in the keychain (JSON with the tokens and the expiry), and back.
    std::string persistenceResponseString() const;
    Status setKeysForPersistenceResponseString(const std::string&);
    // Forgets every token.
    void reset();

    // Adds the bearer header, refreshing first if needed; the completion receives the
    // request ready to send, or the refresh's error (an HTTP status error carrying the
    // provider's JSON under "json", such as {"error": "invalid_grant"}).
    void authorizeRequest(net::HttpRequest, gdata::Authorizer::Completion) override;
    // Adds the bearer header without refreshing; false when the token is missing or stale.
    bool authorizeRequestIfFresh(net::HttpRequest&) const;
    // Asks the token endpoint for a new access token with the refresh token. Calls that
    // arrive while one refresh is in flight share its outcome.
    void refreshAccessToken(Completion);

    // Wall time for expiry decisions (tests fix it).
    void setWallClockForTesting(WallClock clock) { m_now = std::move(clock); }
    Date now() const { return m_now(); }

private:
    void finishRefresh(Status);

    const OAuth2Provider m_provider;
    const std::string m_clientID;
    const std::string m_clientSecret;
    std::string m_accessToken;
    std::string m_refreshToken;
    std::string m_scope;
    std::string m_tokenType;
    std::optional<Date> m_expirationDate;
    std::string m_keychainItemName;
    std::vector<Completion> m_refreshWaiters;
    bool m_refreshing { false };
    WallClock m_now;
};

} // namespace platform::auth
