#pragma once

#include <memory>

namespace platform::web {
class WebView;
}

namespace kinora {

// The web session's cookies across restarts: the shared cookie storage is copied into
// the preferences under "KN_cookies" (one property dictionary per cookie) and back.
// These are the application delegate's cookie operations; the delegate reaches them
// through its start-up hooks. Main thread only.
class YCAccountCookies {
public:
    // Stores every cookie's properties under "KN_cookies" and flushes the preferences.
    static void backupCookies();
    // Puts every stored cookie back into the storage (entries that are not cookie
    // dictionaries are skipped), then renewCookies().
    static void restoreCookies();
    // Deletes every cookie, then backupCookies() (which stores the empty list).
    static void clearCookies();
    // Loads the second sign-in's accounts page in a hidden web view of its own, so the
    // web session is refreshed with the cookies held; replaces the previous one.
    static void renewCookies();

    // The web view of the last renewCookies(), if any.
    static std::shared_ptr<platform::web::WebView> renewWebView();
    // Restored cookies that were skipped since start (for tests and the command line).
    static int skippedCookieCount();
};

} // namespace kinora
