/*
 * Holds an OAuth 2 client's tokens and turns them into bearer headers. When the held access token
 * is missing or near expiry, it first asks the token endpoint for a new one. setKeysForResponse
 * reads a token endpoint's answer, and the persistence pair carries the same state to and from the
 * keychain text. Refreshes are coalesced: every caller is queued in m_refreshWaiters, only the
 * first starts a request, and finishRefresh hands one outcome to all of them.
 */
#include "platform/auth/OAuth2Authentication.h"

#include "platform/auth/FormEncoding.h"
#include "platform/auth/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpFetcher.h"

#include <nlohmann/json.hpp>

namespace platform::auth {

namespace {

constexpr const char* kOAuth2AuthenticationDomain = "OAuth2";

Error malformed(const std::string& what)
{
    return Error(kOAuth2AuthenticationDomain, -1, what);
}

// Yields an empty string for a missing key or a non-string value, so callers treat absent and
// empty alike.
std::string stringMember(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

OAuth2Authentication::OAuth2Authentication(OAuth2Provider provider, std::string clientID, std::string clientSecret)
    : m_provider(std::move(provider))
    , m_clientID(std::move(clientID))
    , m_clientSecret(std::move(clientSecret))
    , m_now([] { return std::chrono::system_clock::now(); })
{
}

bool OAuth2Authentication::shouldRefreshAccessToken() const
{
    if (m_accessToken.empty())
        return true;
    // Without an expiry date a held token is never stale. With one, refreshing starts
    // kRefreshMargin early: a token expiring at t=1000 s counts as stale from t=940 s.
    return m_expirationDate && *m_expirationDate - kRefreshMargin <= m_now();
}

Status OAuth2Authentication::setKeysForResponse(const std::string& text)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return malformed("The token endpoint's answer is not a JSON object");
    // The access token is checked before any member changes, so a rejected answer leaves the held
    // tokens as they were.
    const auto accessToken = stringMember(json, "access_token");
    if (accessToken.empty())
        return malformed("The token endpoint's answer holds no access token");
    m_accessToken = accessToken;
    if (auto refresh = stringMember(json, "refresh_token"); !refresh.empty())
        m_refreshToken = std::move(refresh);
    if (auto scope = stringMember(json, "scope"); !scope.empty())
        m_scope = std::move(scope);
    // Unlike the refresh token and scope, token_type is always overwritten and becomes empty when
    // absent.
    m_tokenType = stringMember(json, "token_type");
    // expires_in is relative: 3600 read at time T gives an expiry of T+3600 s. An answer without
    // it clears the old expiry, so the new token is treated as never expiring.
    m_expirationDate.reset();
    if (const auto expires = json.find("expires_in"); expires != json.end() && expires->is_number())
        m_expirationDate = m_now() + std::chrono::seconds(expires->get<std::int64_t>());
    return success();
}

std::string OAuth2Authentication::persistenceResponseString() const
{
    nlohmann::json json {
        { "access_token", m_accessToken },
        { "refresh_token", m_refreshToken },
        { "token_type", m_tokenType },
        { "scope", m_scope },
    };
    if (m_expirationDate)
        json["expiration_date"] = std::chrono::duration_cast<std::chrono::seconds>(m_expirationDate->time_since_epoch()).count();
    return json.dump();
}

Status OAuth2Authentication::setKeysForPersistenceResponseString(const std::string& text)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return malformed("The stored sign-in is unreadable");
    // Every field is replaced and missing keys read as empty, so a stored text without a refresh
    // token leaves nothing to refresh with.
    m_accessToken = stringMember(json, "access_token");
    m_refreshToken = stringMember(json, "refresh_token");
    m_tokenType = stringMember(json, "token_type");
    m_scope = stringMember(json, "scope");
    m_expirationDate.reset();
    if (const auto expires = json.find("expiration_date"); expires != json.end() && expires->is_number_integer())
        m_expirationDate = Date(std::chrono::seconds(expires->get<std::int64_t>()));
    return success();
}

void OAuth2Authentication::reset()
{
    m_accessToken.clear();
    m_refreshToken.clear();
    m_scope.clear();
    m_tokenType.clear();
    m_expirationDate.reset();
}

bool OAuth2Authentication::authorizeRequestIfFresh(net::HttpRequest& request) const
{
    if (shouldRefreshAccessToken())
        return false;
    // The header always says Bearer, whatever token_type the provider returned.
    request.headers.set("Authorization", "Bearer " + m_accessToken);
    return true;
}

void OAuth2Authentication::authorizeRequest(net::HttpRequest request, gdata::Authorizer::Completion completion)
{
    if (authorizeRequestIfFresh(request)) {
        completion(std::move(request));
        return;
    }
    refreshAccessToken([weakThis = weak_from_this(), request = std::move(request), completion = std::move(completion)](Status refreshed) mutable {
        auto self = weakThis.lock();
        // A refresh error is passed on as is. A successful refresh with this authorization gone
        // fails the request instead of sending it without a header.
        if (!refreshed) {
            completion(refreshed.error());
            return;
        }
        if (!self) {
            completion(Error(kOAuth2AuthenticationDomain, -1, "The authorization was discarded"));
            return;
        }
        request.headers.set("Authorization", "Bearer " + self->m_accessToken);
        completion(std::move(request));
    });
}

void OAuth2Authentication::refreshAccessToken(Completion completion)
{
    // With no refresh token the completion runs at once, before returning, and is not queued.
    if (m_refreshToken.empty()) {
        completion(Error(kOAuth2AuthenticationDomain, -1, "There is no refresh token"));
        return;
    }
    // The waiter is queued before the in-flight check, so a caller arriving mid-refresh gets the
    // same outcome without a second request.
    m_refreshWaiters.push_back(std::move(completion));
    if (m_refreshing)
        return;
    m_refreshing = true;

    net::HttpRequest request("POST", m_provider.tokenURL);
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.headers.set("Accept", "application/json");
    request.body = formEncoded({
        { "client_id", m_clientID },
        { "client_secret", m_clientSecret },
        { "grant_type", "refresh_token" },
        { "refresh_token", m_refreshToken },
    });
    net::HttpFetcher::shared().fetch(std::move(request), weak_from_this(), [weakThis = weak_from_this()](Result<net::HttpResponse> response) {
        auto self = weakThis.lock();
        if (!self)
            return;
        if (!response) {
            self->finishRefresh(response.error());
            return;
        }
        auto applied = self->setKeysForResponse(response->body);
        // Only a successfully applied answer is saved, and only when a keychain item is set.
        if (applied && !self->m_keychainItemName.empty()) {
            // The new token is usable even when it cannot be kept; say so without it.
            if (auto saved = Keychain::shared().setPasswordForItem(self->m_keychainItemName, self->persistenceResponseString()); !saved)
                logLine("Cannot keep the refreshed sign-in: " + saved.error().localizedDescription());
        }
        self->finishRefresh(applied);
    });
}

void OAuth2Authentication::finishRefresh(Status status)
{
    m_refreshing = false;
    // Waiters are moved out and m_refreshing is cleared before any of them runs. A waiter that
    // calls refreshAccessToken then starts a new refresh with its own queue instead of joining the
    // finished one.
    auto waiters = std::move(m_refreshWaiters);
    m_refreshWaiters.clear();
    for (auto& waiter : waiters)
        waiter(status);
}

} // namespace platform::auth
