/*
 * Checks WebView navigation against the sim server. The delegate is asked before every navigation,
 * redirects included, and a refusal ends the load without a failure report. An error status
 * reaches didFailLoadWithError, and relative locations resolve against the page URL. Recorder logs
 * each delegate callback and can refuse URLs through refuseWhen. WebViewTest empties the shared
 * cookie store before and after each test, so cookie checks see only the cookies of the current
 * flow.
 */
#include "platform/net/HTTPCookieStorage.h"
#include "platform/web/WebView.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

using platform::web::WebView;

namespace {

class Recorder final : public platform::web::WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView&, const platform::net::HttpRequest& request, platform::web::WebViewNavigationType) override
    {
        asked.push_back(request.url);
        // Records the URL first, then allows the navigation unless refuseWhen is set and returns
        // true for it.
        return !refuseWhen || !refuseWhen(request.url);
    }
    void webViewDidStartLoad(WebView&) override { ++started; }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void didFailLoadWithError(WebView&, const platform::Error& error) override { failures.push_back(error); }

    std::function<bool(const std::string&)> refuseWhen;
    std::vector<std::string> asked;
    int started { 0 };
    int finished { 0 };
    std::vector<platform::Error> failures;
};

std::vector<std::string> cookieNames()
{
    std::vector<std::string> names;
    for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        names.push_back(cookie.name);
    // Sorted so the comparison does not depend on the order the store keeps.
    std::sort(names.begin(), names.end());
    return names;
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        // The cookie store is shared, so it is cleared here and in TearDown to keep one test's
        // cookies out of the next.
        platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        webView->setDelegate(recorder);
    }
    void TearDown() override { platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }

    // Sign-in URL whose continue parameter leads on through /signin and /signin_passive to the
    // root page.
    std::string signInPage() const { return server.baseUrl() + "/ServiceLogin?service=youtube&continue=http%3A%2F%2Fm.example%2Fsignin%3Faction_handle_signin%3Dtrue%26next%3D%252F"; }
    bool idle() { return environment.mainLoop().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(10)); }

    kinora::testing::AppEnvironment environment;
    sim::Server server;
    std::shared_ptr<WebView> webView = std::make_shared<WebView>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(WebViewTest, AsksBeforeEveryNavigationAndKeepsTheCookies)
{
    webView->loadRequest(platform::net::HttpRequest::get(signInPage()));
    ASSERT_TRUE(idle());
    const auto base = server.baseUrl();
    // One load asks four times: for the sign-in page and for each of three redirects. It still
    // reports a single start and a single finish.
    ASSERT_EQ(recorder->asked.size(), 4u);
    EXPECT_EQ(recorder->asked[0], signInPage());
    // rfind with position 0 matches only at the start, so this checks a prefix and ignores the
    // rest of the URL.
    EXPECT_EQ(recorder->asked[1].rfind(base + "/signin?action_handle_signin=true", 0), 0u) << recorder->asked[1];
    EXPECT_EQ(recorder->asked[2].rfind(base + "/signin_passive?next=", 0), 0u) << recorder->asked[2];
    EXPECT_EQ(recorder->asked[3], base + "/");
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(recorder->failures.empty());
    EXPECT_EQ(webView->currentURL(), base + "/");
    // The root page saw the session cookie the hand-over set.
    EXPECT_NE(webView->pageText().find("Signed in"), std::string::npos);
    EXPECT_EQ(cookieNames(), (std::vector<std::string> { "APISID", "HSID", "LOGIN_INFO", "LSID", "PREF", "SAPISID", "SID", "SSID" }));
}

TEST_F(WebViewTest, ARefusedNavigationStopsQuietly)
{
    recorder->refuseWhen = [](const std::string& url) { return url.find("/signin_passive") != std::string::npos; };
    webView->loadRequest(platform::net::HttpRequest::get(signInPage()));
    ASSERT_TRUE(idle());
    environment.mainLoop().runUntilIdle();
    // The refused /signin_passive is the third ask. The load then stops with neither a finish nor
    // a failure.
    EXPECT_EQ(recorder->asked.size(), 3u);
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_TRUE(recorder->failures.empty());
    for (const auto& request : server.requests())
        EXPECT_NE(request.path, "/signin_passive");
}

TEST_F(WebViewTest, FailuresReachTheDelegate)
{
    webView->loadRequest(platform::net::HttpRequest::get(server.baseUrl() + "/watch?v=no-such-video"));
    ASSERT_TRUE(idle());
    ASSERT_EQ(recorder->failures.size(), 1u);
    // The 404 status arrives as the error code, and no finish follows.
    EXPECT_EQ(recorder->failures[0].code(), 404);
    EXPECT_EQ(recorder->finished, 0);
}

TEST(WebViewResolve, RelativeAndAbsoluteLocations)
{
    // An absolute path replaces the path and query; a bare name replaces the last segment; a full
    // URL replaces everything; a fragment keeps the path and swaps only the fragment.
    EXPECT_EQ(WebView::resolveURL("http://127.0.0.1:8/a/b?x=1", "/c?d=2"), "http://127.0.0.1:8/c?d=2");
    EXPECT_EQ(WebView::resolveURL("http://127.0.0.1:8/a/b", "c"), "http://127.0.0.1:8/a/c");
    EXPECT_EQ(WebView::resolveURL("http://127.0.0.1:8/a", "https://127.0.0.1:9/z"), "https://127.0.0.1:9/z");
    EXPECT_EQ(WebView::resolveURL("http://127.0.0.1:8/a/b.html#top", "#end"), "http://127.0.0.1:8/a/b.html#end");
}
