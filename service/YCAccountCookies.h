#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <memory>

namespace platform::web {
class WebView;
}

namespace kinora {

// The web session's cookies across restarts: the shared cookie storage is copied, one
// property dictionary per cookie, into the keychain beside the sign-in (item
// kKeychainItemName, a property list) and back. They are secrets, so they are kept where
// the sign-in is kept and not in the preferences file that anybody's `settings list`
// shows; a list an earlier version left in the preferences under "KN_cookies" is moved
// over. These are the application delegate's cookie operations; the delegate reaches them
// through its start-up hooks. Main thread only.
class YCAccountCookies {
public:
    static constexpr const char* kKeychainItemName = "Kinoraview.cookies";

    // Keeps every cookie's properties in the keychain; with no cookies, removes the item.
    // A keychain that refuses is logged, and the cookies stay where they were.
    static void backupCookies();
    // moveCookiesOutOfPreferences(), then puts every kept cookie back into the storage
    // (entries that are not cookie dictionaries are skipped), then renewCookies().
    static void restoreCookies();
    // Deletes every cookie, then backupCookies() (which keeps nothing).
    static void clearCookies();
    // The kept cookies' property dictionaries (empty when none are kept).
    static platform::Result<platform::Array> storedCookies();
    // Moves a list found under "KN_cookies" in the preferences into the keychain (unless
    // the keychain holds a list already, which is newer) and removes it from the
    // preferences. Left in place when the keychain refuses, so no session is lost.
    static void moveCookiesOutOfPreferences();
    // Whether cookies are kept, in the keychain or still in the preferences.
    static bool hasStoredCookies();
    // Loads the second sign-in's accounts page in a hidden web view of its own, so the
    // web session is refreshed with the cookies held; replaces the previous one.
    static void renewCookies();

    // The web view of the last renewCookies(), if any.
    static std::shared_ptr<platform::web::WebView> renewWebView();
    // Restored cookies that were skipped since start (for tests and the command line).
    static int skippedCookieCount();
};

} // namespace kinora
