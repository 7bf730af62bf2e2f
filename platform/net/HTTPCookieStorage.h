#pragma once

#include "platform/net/HTTPCookie.h"

#include <mutex>
#include <vector>

namespace platform::net {

// The shared cookie storage of every request the platform makes: the cookie store of
// libcurl's process-wide share handle, so each transfer sends and keeps cookies as a
// browser would. Safe from any thread; libcurl serialises transfers against it through
// the share's locks, and the operations here through one mutex of their own.
class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    // Every cookie, in libcurl's order (expired ones are left out).
    std::vector<HTTPCookie> cookies() const;
    // Adds the cookie, replacing one with the same name, domain and path.
    void setCookie(const HTTPCookie&);
    void deleteCookie(const HTTPCookie&);
    void deleteAllCookies();

private:
    HTTPCookieStorage() = default;
    mutable std::mutex m_mutex; // orders the operations of this class
};

} // namespace platform::net
