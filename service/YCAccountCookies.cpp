#include "service/YCAccountCookies.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/web/WebView.h"
#include "service/KNAccountPages.h"

namespace kinora {

namespace {

// Main thread only, like the rest of the class.
std::shared_ptr<platform::web::WebView> g_renewWebView;
int g_skipped = 0;

} // namespace

void YCAccountCookies::backupCookies()
{
    platform::Array stored;
    for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        stored.emplace_back(cookie.properties());
    Preferences::setObject(std::move(stored), keys::kCookies);
}

void YCAccountCookies::restoreCookies()
{
    const auto stored = Preferences::objectForKey(keys::kCookies);
    auto& storage = platform::net::HTTPCookieStorage::sharedHTTPCookieStorage();
    int skipped = 0;
    if (const auto* list = stored.asArray()) {
        for (const auto& entry : *list) {
            const auto* properties = entry.asDictionary();
            auto cookie = properties ? platform::net::HTTPCookie::cookieWithProperties(*properties) : std::nullopt;
            if (!cookie) {
                ++skipped;
                continue;
            }
            storage.setCookie(*cookie);
        }
    } else if (!stored.isNone()) {
        ++skipped;
    }
    if (skipped > 0) {
        g_skipped += skipped;
        platform::logLine("Skipped " + std::to_string(skipped) + " unreadable saved cookie" + (skipped == 1 ? "" : "s"));
    }
    renewCookies();
}

void YCAccountCookies::clearCookies()
{
    platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    backupCookies();
}

void YCAccountCookies::renewCookies()
{
    auto webView = std::make_shared<platform::web::WebView>();
    webView->setHidden(true);
    g_renewWebView = webView;
    webView->loadRequest(platform::net::HttpRequest::get(KNAccountPages::secondSignInURL()));
}

std::shared_ptr<platform::web::WebView> YCAccountCookies::renewWebView()
{
    return g_renewWebView;
}

int YCAccountCookies::skippedCookieCount()
{
    return g_skipped;
}

} // namespace kinora
