/*
 * Implements the fixed-token authorizer: token reads and writes are mutex-guarded, and each
 * request is signed and completed synchronously.
 */
#include "platform/gdata/Authorizer.h"

namespace platform::gdata {

std::string BearerTokenAuthorizer::accessToken() const
{
    std::lock_guard lock(m_mutex);
    return m_accessToken;
}

void BearerTokenAuthorizer::setAccessToken(std::string token)
{
    std::lock_guard lock(m_mutex);
    m_accessToken = std::move(token);
}

void BearerTokenAuthorizer::authorizeRequest(net::HttpRequest request, Completion done)
{
    // Copied under the lock so done runs unlocked; an empty token leaves the request unsigned.
    const std::string token = accessToken();
    if (!token.empty())
        request.headers.set("Authorization", "Bearer " + token);
    done(std::move(request));
}

} // namespace platform::gdata
