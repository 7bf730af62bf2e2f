/*
 * Keeps all grant state in three maps under one mutex: pending authorization codes, access tokens
 * and refresh tokens. exchangeCode consumes a code from issueCode and checks client, redirect URI
 * and PKCE verifier before grantLocked mints an access token and a new refresh token. refresh
 * mints further access tokens tied to the same refresh token. check reports a token's state,
 * revoke marks entries rather than erasing them, and expire, expireAll and clear move tokens to
 * other states at once.
 */
#include "tools/kinora-sim/TokenStore.h"

#include "platform/foundation/PropertyList.h"
#include "tools/kinora-sim/Random.h"

#include <openssl/evp.h>

#include <algorithm>

namespace sim {

namespace {

platform::Error oauthError(const char* code, std::string description)
{
    // Every OAuth failure is an HTTP 400 whose error domain is the OAuth code.
    return platform::Error(code, 400, std::move(description));
}

bool isValidVerifier(const std::string& verifier)
{
    // These are the RFC 7636 verifier rules: 43 to 128 characters drawn from letters, digits and
    // "-._~".
    if (verifier.size() < 43 || verifier.size() > 128)
        return false;
    return std::all_of(verifier.begin(), verifier.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

} // namespace

std::string TokenStore::s256Challenge(const std::string& verifier)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    // A SHA-256 digest is 32 bytes, so the base64 text has 44 characters ending in one "=". After
    // the URL-safe swap and padding removal below, 43 characters remain.
    auto text = platform::base64Encode(platform::Data(digest, digest + length));
    for (auto& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

std::string TokenStore::token(std::string_view prefix, std::size_t length)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // The counter makes each call differ, and mixing in the object address also makes tokens
    // differ between stores built from the same seed. Each of the 64 symbols carries six random
    // bits.
    Random random(m_seed ^ Random::mix(++m_counter) ^ Random::mix(reinterpret_cast<std::uintptr_t>(this)));
    std::string text(prefix);
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[random.below(64)];
    return text;
}

std::string TokenStore::issueCode(const std::string& user, const std::string& clientId, const std::string& redirectUri,
    const std::string& challenge, const std::string& challengeMethod)
{
    std::lock_guard lock(m_mutex);
    // Unused codes expire; dropping them (and, past a bound, the oldest) keeps memory
    // bounded however many authorizations are started.
    std::erase_if(m_codes, [now = Clock::now()](const auto& entry) { return entry.second.expires < now; });
    // When the map is still at the bound, the first entry in key order is dropped to make room.
    if (m_codes.size() >= kMaxCodes)
        m_codes.erase(m_codes.begin());
    auto code = token("4/", 40);
    m_codes[code] = { user, clientId, redirectUri, challenge, challengeMethod, Clock::now() + std::chrono::minutes(10) };
    return code;
}

TokenStore::Grant TokenStore::grantLocked(const std::string& user, const std::string& clientId, const std::string& refreshToken)
{
    // Pruning runs only when the map is full: expired or revoked tokens go first, then the first
    // key if the map is still full.
    if (m_access.size() >= kMaxAccessTokens)
        std::erase_if(m_access, [now = Clock::now()](const auto& entry) { return entry.second.expires <= now || entry.second.revoked; });
    if (m_access.size() >= kMaxAccessTokens)
        m_access.erase(m_access.begin());
    // The refresh map has no expiry, so when full it simply loses its first entry; an access token
    // can then name a refresh token that no longer exists.
    if (m_refresh.size() >= kMaxAccessTokens)
        m_refresh.erase(m_refresh.begin());
    Grant grant;
    // An empty refreshToken means a fresh grant with a new refresh token. A refresh reuses the
    // given one, so every access token it mints names it and revoke can reach them all.
    grant.refreshToken = refreshToken.empty() ? token("1/", 43) : refreshToken;
    grant.accessToken = token("ya29.", 60);
    m_access[grant.accessToken] = { user, grant.refreshToken, Clock::now() + std::chrono::seconds(grant.expiresIn) };
    // Only a new refresh token is recorded; a reused one is already in the map.
    if (refreshToken.empty())
        m_refresh[grant.refreshToken] = { user, clientId };
    return grant;
}

platform::Result<TokenStore::Grant> TokenStore::exchangeCode(const std::string& code, const std::string& clientId,
    const std::string& redirectUri, const std::string& verifier)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_codes.find(code);
    if (found == m_codes.end())
        return oauthError("invalid_grant", "Malformed auth code.");
    // A code is good for one exchange, whatever its outcome.
    const auto issued = found->second;
    m_codes.erase(found);
    // The checks run in this order, so an expired code is reported as expired even if the client
    // or redirect URI also differ.
    if (issued.expires < Clock::now())
        return oauthError("invalid_grant", "Code was already redeemed or expired.");
    if (issued.clientId != clientId)
        return oauthError("invalid_client", "The OAuth client was not found.");
    if (issued.redirectUri != redirectUri)
        return oauthError("redirect_uri_mismatch", "The redirect URI does not match the authorization request.");
    // A code issued without a challenge needs no verifier; any method other than "S256" compares
    // the verifier as plain text.
    if (!issued.challenge.empty()) {
        if (!isValidVerifier(verifier))
            return oauthError("invalid_grant", "Missing or malformed code verifier.");
        const auto expected = issued.method == "S256" ? s256Challenge(verifier) : verifier;
        if (expected != issued.challenge)
            return oauthError("invalid_grant", "Invalid code verifier.");
    }
    return grantLocked(issued.user, clientId, {});
}

platform::Result<TokenStore::Grant> TokenStore::refresh(const std::string& refreshToken, const std::string& clientId)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_refresh.find(refreshToken);
    // A refresh token removed by the size bound or by clear gets the same answer as a revoked one.
    if (found == m_refresh.end() || found->second.revoked)
        return oauthError("invalid_grant", "Token has been expired or revoked.");
    if (found->second.clientId != clientId)
        return oauthError("unauthorized_client", "Unauthorized");
    // The reply carries the same refresh token, not a new one.
    return grantLocked(found->second.user, clientId, refreshToken);
}

bool TokenStore::revoke(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    // Access tokens are looked up first; a string found there is never treated as a refresh token.
    if (const auto access = m_access.find(token); access != m_access.end()) {
        access->second.revoked = true;
        return true;
    }
    const auto refresh = m_refresh.find(token);
    if (refresh == m_refresh.end())
        return false;
    refresh->second.revoked = true;
    // Revoking a refresh token walks every access token and marks those minted from it.
    for (auto& [_, access] : m_access)
        if (access.refreshToken == token)
            access.revoked = true;
    return true;
}

TokenStore::Grant TokenStore::issue(const std::string& user, const std::string& clientId)
{
    std::lock_guard lock(m_mutex);
    return grantLocked(user, clientId, {});
}

TokenStore::Check TokenStore::check(const std::string& accessToken) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_access.find(accessToken);
    // An unknown token yields State::Unknown and an empty user.
    if (found == m_access.end())
        return {};
    if (found->second.revoked)
        return { State::Revoked, found->second.user };
    // An expiry equal to now counts as expired here, while issueCode and exchangeCode treat a code
    // as expired only strictly after its expiry.
    if (found->second.expires <= Clock::now())
        return { State::Expired, found->second.user };
    return { State::Valid, found->second.user };
}

void TokenStore::expire(const std::string& accessToken)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_access.find(accessToken); found != m_access.end())
        found->second.expires = Clock::now() - std::chrono::seconds(1);
}

void TokenStore::expireAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& [_, access] : m_access)
        access.expires = Clock::now() - std::chrono::seconds(1);
}

void TokenStore::clear()
{
    std::lock_guard lock(m_mutex);
    // m_counter is kept, so tokens minted after a clear still differ from those minted before it.
    m_codes.clear();
    m_access.clear();
    m_refresh.clear();
}

} // namespace sim
