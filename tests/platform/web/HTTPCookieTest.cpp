/*
 * Checks cookies alone and in the shared store. A cookie must survive conversion to a property
 * dictionary and to a Netscape-format line and come back equal. A damaged dictionary must give no
 * cookie. The store must replace a cookie with the same name, leave out expired cookies and delete
 * by name. The cookie helper builds every fixture and defaults the domain to a loopback address.
 */
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPCookieStorage.h"

#include <gtest/gtest.h>

using platform::net::HTTPCookie;
using platform::net::HTTPCookieStorage;

namespace {

// Path, expiry and flags keep the HTTPCookie defaults, so the helper gives a session cookie unless
// a test sets an expiry afterwards.
HTTPCookie cookie(std::string name, std::string value, std::string domain = "127.0.0.1")
{
    HTTPCookie c;
    c.name = std::move(name);
    c.value = std::move(value);
    c.domain = std::move(domain);
    return c;
}

} // namespace

TEST(HTTPCookie, PropertiesRoundTrip)
{
    // One cookie has every optional field set and one has none, so each conversion is checked with
    // all fields filled and with only the required ones.
    auto persistent = cookie("SID", "abc-SID", ".example.com");
    persistent.path = "/account";
    persistent.expiresDate = platform::Date(std::chrono::seconds(1'900'000'000));
    persistent.secure = true;
    persistent.httpOnly = true;
    const auto session = cookie("PREF", "f1=50000000&hl=en");
    // Both conversions must give back a cookie equal to the original, and the streamed name labels
    // which of the two failed.
    for (const auto& original : { persistent, session }) {
        EXPECT_EQ(HTTPCookie::cookieWithProperties(original.properties()), original) << original.name;
        EXPECT_EQ(HTTPCookie::fromNetscapeLine(original.netscapeLine()), original) << original.name;
    }
    // A cookie without an expiry date counts as a session cookie: its dictionary carries Discard
    // set to TRUE and has no Expires key.
    EXPECT_EQ(session.properties().at("Discard"), platform::Value("TRUE"));
    EXPECT_FALSE(session.properties().contains("Expires"));
}

TEST(HTTPCookie, MalformedPropertiesAreRefused)
{
    // Each case damages a fresh copy of one valid dictionary, so a refusal can only come from that
    // single change.
    const auto good = cookie("SID", "v").properties();
    struct Case {
        const char* name;
        std::function<void(platform::Dictionary&)> damage;
    };
    const std::vector<Case> cases {
        { "no name", [](auto& p) { p.erase("Name"); } },
        { "empty name", [](auto& p) { p["Name"] = ""; } },
        { "no value", [](auto& p) { p.erase("Value"); } },
        { "no domain", [](auto& p) { p.erase("Domain"); } },
        { "number as name", [](auto& p) { p["Name"] = 3; } },
        { "tab in the value", [](auto& p) { p["Value"] = "a\tb"; } },
        { "line break in the name", [](auto& p) { p["Name"] = "a\nSet-Cookie: x"; } },
        { "semicolon in the value", [](auto& p) { p["Value"] = "a; Domain=other"; } },
        { "relative path", [](auto& p) { p["Path"] = "account"; } },
        { "path not text", [](auto& p) { p["Path"] = platform::Array {}; } },
        { "expiry not a date", [](auto& p) { p["Expires"] = "tomorrow"; } },
    };
    for (const auto& c : cases) {
        auto properties = good;
        c.damage(properties);
        // The result is tested as a boolean, and false means the dictionary was refused.
        EXPECT_FALSE(HTTPCookie::cookieWithProperties(properties)) << c.name;
    }
}

TEST(HTTPCookieStorage, SetListAndDelete)
{
    // The store is shared across the process, so it is cleared first or cookies left by other
    // tests would change the counts.
    auto& storage = HTTPCookieStorage::sharedHTTPCookieStorage();
    storage.deleteAllCookies();
    storage.setCookie(cookie("A", "1"));
    storage.setCookie(cookie("B", "2"));
    // Setting A again replaces the earlier A instead of adding a second one, so A=3 is what the
    // store lists.
    storage.setCookie(cookie("A", "3"));
    auto expired = cookie("C", "gone");
    // An expiry this early is already past, so the store leaves this cookie out and only A and B
    // are listed.
    expired.expiresDate = platform::Date(std::chrono::seconds(1000));
    storage.setCookie(expired);

    auto all = storage.cookies();
    ASSERT_EQ(all.size(), 2u);
    std::map<std::string, std::string> values;
    for (const auto& c : all)
        values[c.name] = c.value;
    EXPECT_EQ(values, (std::map<std::string, std::string> { { "A", "3" }, { "B", "2" } }));

    // Deletion matches without regard to the value: a cookie named A with a different value still
    // removes the stored A.
    storage.deleteCookie(cookie("A", "whatever"));
    ASSERT_EQ(storage.cookies().size(), 1u);
    EXPECT_EQ(storage.cookies()[0].name, "B");
    storage.deleteAllCookies();
    EXPECT_TRUE(storage.cookies().empty());
}
