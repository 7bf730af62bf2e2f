#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"

#include <functional>
#include <mutex>
#include <string>

namespace platform::gdata {

// Signs requests for a signed-in account. A service with an authorizer asks it before
// every request; one without sends requests unsigned.
class Authorizer {
public:
    using Completion = std::function<void(Result<net::HttpRequest>)>;

    virtual ~Authorizer() = default;

    // Called on the main thread. Adds the authorization (an "Authorization" header with
    // "Bearer " and the access token) to the request and calls done with it, at once or
    // later (after a token refresh), on the main thread. An error fails the request.
    virtual void authorizeRequest(net::HttpRequest, Completion done) = 0;
};

// An authorizer with a fixed access token (set or replaced at any time).
class BearerTokenAuthorizer final : public Authorizer {
public:
    explicit BearerTokenAuthorizer(std::string accessToken = {}) : m_accessToken(std::move(accessToken)) {}

    std::string accessToken() const;
    void setAccessToken(std::string);

    void authorizeRequest(net::HttpRequest, Completion done) override;

private:
    mutable std::mutex m_mutex;
    std::string m_accessToken; // guarded by m_mutex
};

} // namespace platform::gdata
