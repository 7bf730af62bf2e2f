#pragma once

#include "tools/kinora-sim/ServiceState.h"

namespace httplib {
struct Request;
struct Response;
}

namespace sim {

// The accounts host: OAuth 2 for a native application (authorization that consents at
// once and redirects to the client's loopback address, code exchange with PKCE,
// refresh, revocation) and "/ServiceLogin", which sets the provider's cookies and hands
// over to the mobile site's sign-in pages.
class AccountService {
public:
    explicit AccountService(ServiceState& state) : m_state(state) {}

    void authorize(const httplib::Request&, httplib::Response&);
    void token(const httplib::Request&, httplib::Response&);
    void revoke(const httplib::Request&, httplib::Response&);
    void serviceLogin(const httplib::Request&, httplib::Response&);

    // Whether an address may receive an authorization code: the loopback interface
    // (RFC 8252), a private-use scheme, or the out-of-band page.
    static bool isAllowedRedirect(const std::string& uri);

private:
    ServiceState& m_state;
};

} // namespace sim
