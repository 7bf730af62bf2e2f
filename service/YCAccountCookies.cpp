/*
 * Keeps the web session's cookies in the keychain as a property-list document and puts them back
 * into the shared cookie storage. backupCookies writes a snapshot of the storage to the keychain.
 * restoreCookies first moves cookies still kept in the preferences under keys::kCookies, then
 * loads the keychain's cookies into the storage and calls renewCookies. renewCookies loads the
 * second sign-in page in a hidden web view held in g_renewWebView. clearCookies empties the
 * storage and backs up the empty list, which removes the keychain item.
 */
#include "service/YCAccountCookies.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/auth/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/web/WebView.h"
#include "service/KNAccountPages.h"

namespace kinora {

namespace {

// Main thread only, like the rest of the class.
std::shared_ptr<platform::web::WebView> g_renewWebView;
// Adds up cookies skipped while restoring, across all restores; cookies left out during backup are
// not counted here.
int g_skipped = 0;

// The cookies as the keychain keeps them; cookies the property list cannot hold (a
// server may send any bytes) are left out and counted in skipped.
platform::Result<std::string> cookieDocument(const platform::Array& cookies, int& skipped)
{
    platform::Array storable;
    for (const auto& cookie : cookies) {
        // Filtering each cookie separately keeps one unstorable cookie from failing the whole
        // document.
        if (platform::PropertyList::checkValue(cookie))
            storable.push_back(cookie);
        else
            ++skipped;
    }
    return platform::PropertyList::serialize(platform::Value(std::move(storable)));
}

platform::Status keepCookies(const platform::Array& cookies)
{
    auto& keychain = platform::auth::Keychain::shared();
    // An empty list removes the item instead of storing an empty document; storedCookies then
    // finds no item and returns an empty list.
    if (cookies.empty())
        return keychain.removeItem(YCAccountCookies::kKeychainItemName);
    int skipped = 0;
    auto document = cookieDocument(cookies, skipped);
    if (skipped > 0)
        platform::logLine("Left out " + std::to_string(skipped) + " cookie" + (skipped == 1 ? "" : "s") + " that cannot be kept");
    // Only a serialization failure stops the write; cookies that were left out were already
    // logged.
    if (!document)
        return document.error();
    return keychain.setPasswordForItem(YCAccountCookies::kKeychainItemName, *document);
}

bool nonEmptyList(const platform::Value& value)
{
    const auto* list = value.asArray();
    return list && !list->empty();
}

} // namespace

void YCAccountCookies::backupCookies()
{
    platform::Array cookies;
    for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        cookies.emplace_back(cookie.properties());
    // If the keychain write fails, the preferences copy is kept.
    if (auto kept = keepCookies(cookies); !kept) {
        platform::logLine("Cannot keep the web session's cookies: " + kept.error().localizedDescription());
        return;
    }
    // Whatever an earlier version left in the preferences is older than this.
    if (platform::UserDefaults::standardUserDefaults().hasKey(keys::kCookies))
        Preferences::removeObject(keys::kCookies);
}

platform::Result<platform::Array> YCAccountCookies::storedCookies()
{
    auto kept = platform::auth::Keychain::shared().passwordForItem(kKeychainItemName);
    if (!kept)
        return kept.error();
    // A missing keychain item is not an error; it is read as no cookies.
    if (!kept->has_value())
        return platform::Array {};
    auto parsed = platform::PropertyList::parse(**kept);
    if (!parsed)
        return parsed.error();
    // A document that parses but is not a list is an error, unlike a missing item.
    if (!parsed->asArray())
        return platform::Error("YCAccountCookies", 1, "the kept cookies are not a list");
    return std::move(*parsed->asArray());
}

void YCAccountCookies::moveCookiesOutOfPreferences()
{
    auto& preferences = platform::UserDefaults::standardUserDefaults();
    if (!preferences.hasKey(keys::kCookies))
        return;
    const auto old = preferences.objectForKey(keys::kCookies);
    // Cookies are moved only when the keychain has no item, so an existing keychain copy wins. An
    // empty or non-list value is dropped without touching the keychain.
    if (nonEmptyList(old)) {
        auto kept = platform::auth::Keychain::shared().passwordForItem(kKeychainItemName);
        // On a failed read or write the preference key stays, so a later call tries the move
        // again.
        if (!kept) {
            platform::logLine("Cannot move the saved web session out of the preferences: " + kept.error().localizedDescription());
            return;
        }
        if (!kept->has_value()) {
            if (auto moved = keepCookies(*old.asArray()); !moved) {
                platform::logLine("Cannot move the saved web session out of the preferences: " + moved.error().localizedDescription());
                return;
            }
        }
    }
    Preferences::removeObject(keys::kCookies);
}

bool YCAccountCookies::hasStoredCookies()
{
    // A copy still in the preferences counts, because restoreCookies would move it. A keychain
    // read error counts as no cookies.
    if (nonEmptyList(platform::UserDefaults::standardUserDefaults().objectForKey(keys::kCookies)))
        return true;
    auto kept = storedCookies();
    return kept && !kept->empty();
}

void YCAccountCookies::restoreCookies()
{
    moveCookiesOutOfPreferences();
    auto& storage = platform::net::HTTPCookieStorage::sharedHTTPCookieStorage();
    int skipped = 0;
    auto stored = storedCookies();
    // A failed read is only logged; the renewal at the end still runs.
    if (!stored) {
        platform::logLine("Cannot read the kept web session: " + stored.error().localizedDescription());
    } else {
        for (const auto& entry : *stored) {
            const auto* properties = entry.asDictionary();
            // Entries that are not dictionaries, or that cookieWithProperties rejects, are skipped
            // and counted.
            auto cookie = properties ? platform::net::HTTPCookie::cookieWithProperties(*properties) : std::nullopt;
            if (!cookie) {
                ++skipped;
                continue;
            }
            storage.setCookie(*cookie);
        }
    }
    if (skipped > 0) {
        g_skipped += skipped;
        platform::logLine("Skipped " + std::to_string(skipped) + " unreadable saved cookie" + (skipped == 1 ? "" : "s"));
    }
    // Renewal starts even when no cookie was restored.
    renewCookies();
}

void YCAccountCookies::clearCookies()
{
    platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    // Backing up the now empty storage removes the keychain item through keepCookies.
    backupCookies();
}

void YCAccountCookies::renewCookies()
{
    auto webView = std::make_shared<platform::web::WebView>();
    webView->setHidden(true);
    // Replacing the global drops the earlier renewal web view; renewWebView hands out this one.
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
