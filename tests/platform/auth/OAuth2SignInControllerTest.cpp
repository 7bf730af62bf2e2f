/*
 * Runs the OAuth2 sign-in controller end to end against a local sim server that answers the
 * authorization and token paths under its base URL. A Browser is installed as the application's
 * URL opener. On a thread of its own it fetches the authorization address and then visits the 302
 * redirect, or addresses the test builds from that redirect, on the controller's loopback
 * listener. The fixture's signIn runs the main loop until the controller finishes and records what
 * the completion callback received. The tests then check the PKCE parameters, the token requests
 * the server recorded, what the file keychain holds, how stray or refused callbacks are handled,
 * refresh and revocation, and persistence.
 */
#include "platform/app/Application.h"
#include "platform/auth/FileKeychainBackend.h"
#include "platform/auth/Keychain.h"
#include "platform/auth/OAuth2PKCE.h"
#include "platform/auth/OAuth2SignInController.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using platform::auth::OAuth2Authentication;
using platform::auth::OAuth2SignInController;

namespace {

// Searches for "name=" only after the first '?' and returns the text up to the next '&' or to the
// end; for "a?x=1&y=2" and "y" it returns "2". If the name or the '?' is missing, find returns
// npos and the result is empty.
std::string queryValue(const std::string& url, const std::string& name)
{
    const auto start = url.find(name + "=", url.find('?'));
    if (start == std::string::npos)
        return {};
    const auto value = start + name.size() + 1;
    return url.substr(value, url.find('&', value) == std::string::npos ? std::string::npos : url.find('&', value) - value);
}

// Assumes the parameter is present in the URL. For "/cb?code=c&state=s1" with state set to
// "forged" it returns "/cb?code=c&state=forged"; an empty value leaves "state=" with nothing after
// it.
std::string replaceQueryValue(std::string url, const std::string& name, const std::string& value)
{
    const auto start = url.find(name + "=", url.find('?')) + name.size() + 1;
    const auto end = url.find('&', start);
    return url.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

// The user's browser: it runs on a thread of its own, as a real browser would, and
// either follows the provider's redirect back to the application or visits the addresses
// the test makes of that redirect instead (other local programs' requests among them),
// in order, keeping each answer.
class Browser {
public:
    // The same limit applies to the consent fetch and to every later visit, so the thread's total
    // lifetime is bounded by a few multiples of it.
    static constexpr std::chrono::seconds kBrowserTimeLimit { 20 };

    using Visits = std::function<std::vector<std::string>(const std::string& redirect)>;

    // Status 0 with an empty body records a visit whose request returned an error instead of a
    // response.
    struct Answer {
        long status { 0 };
        std::string body;
    };

    // Without Visits the browser visits only the redirect it was given.
    explicit Browser(Visits visits = {}) : m_visits(std::move(visits)) {}
    // Joins every thread so that no lambda capturing this outlives the Browser.
    ~Browser()
    {
        for (auto& thread : m_threads)
            thread.join();
    }

    // Records the URL on the caller's thread, so the test can read opened as soon as start
    // returns. It always reports success, so the controller treats the browser as opened.
    bool open(const std::string& url)
    {
        opened.push_back(url);
        m_threads.emplace_back([this, url] {
            auto request = platform::net::HttpRequest::get(url);
            // Redirects are not followed, so the provider's 302 comes back here and its Location
            // can be rewritten before any visit is made.
            request.maxRedirects = 0;
            // Bounded, so that the destructor's join cannot outwait a test that failed.
            request.totalTimeout = kBrowserTimeLimit;
            auto consent = platform::net::perform(request);
            std::vector<Answer> answers;
            // Any answer other than a 302, or a failed fetch, leaves answers empty but still marks
            // the browser done.
            if (consent && consent->status == 302) {
                const auto redirect = consent->headers.value("Location");
                for (const auto& next : m_visits ? m_visits(redirect) : std::vector<std::string> { redirect }) {
                    auto back = platform::net::HttpRequest::get(next);
                    back.totalTimeout = kBrowserTimeLimit;
                    auto answer = platform::net::perform(back);
                    answers.push_back(answer ? Answer { answer->status, answer->body } : Answer {});
                }
            }
            // All answers are published together under the lock, so once done() is true the full
            // list is available.
            std::lock_guard lock(m_mutex);
            m_answers = std::move(answers);
            m_done = true;
        });
        return true;
    }

    // Whether every visit has been answered, and the answers.
    bool done() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    std::vector<Answer> answers() const
    {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

    // Written only by open on the caller's thread and read there too, so it is not locked.
    std::vector<std::string> opened;

private:
    Visits m_visits;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
    bool m_done { false };
};

class OAuth2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        // Each test's keychain file lives under the environment's temporary home, and the shared
        // Keychain is pointed at it for the whole test.
        backend = std::make_shared<platform::auth::FileKeychainBackend>(environment.home() / "keyring");
        platform::auth::Keychain::shared().setBackend(backend);
    }
    void TearDown() override
    {
        // signIn's opener captures a Browser by reference, so it has to be cleared before that
        // Browser is destroyed. Resetting both singletons stops the next test from inheriting
        // them.
        platform::Application::shared().setURLOpenerForTesting({});
        platform::auth::Keychain::shared().setBackend(nullptr);
    }

    // The fourth field is the name under which the tokens are stored; the tests read them back
    // with authForInstalledApp and backend->find using the same name.
    OAuth2SignInController::Configuration configuration() const
    {
        return { server.baseUrl() + "/feeds/", "123456789012.apps.example.com", "secret", "Kinoraview",
            platform::auth::OAuth2Provider::underRoot(server.baseUrl()) };
    }

    // calls counts how many times the completion callback ran; the tests expect exactly one.
    struct Outcome {
        std::shared_ptr<OAuth2Authentication> auth;
        std::optional<platform::Error> error;
        int calls { 0 };
    };

    // Runs a sign-in with the browser until its completion; the outcome of the one call.
    Outcome signIn(Browser& browser)
    {
        platform::Application::shared().setURLOpenerForTesting([&browser](const std::string& url) { return browser.open(url); });
        Outcome outcome;
        auto controller = std::make_shared<OAuth2SignInController>(configuration(),
            [&outcome](OAuth2SignInController&, std::shared_ptr<OAuth2Authentication> auth, std::optional<platform::Error> error) {
                ++outcome.calls;
                outcome.auth = std::move(auth);
                outcome.error = std::move(error);
            });
        EXPECT_TRUE(controller->start());
        EXPECT_TRUE(controller->browserOpened());
        // The wait is bounded so that a sign-in that never completes fails the test instead of
        // hanging it.
        EXPECT_TRUE(environment.mainLoop().runUntil([&] { return controller->isFinished(); }, std::chrono::seconds(20)));
        // Drains work posted as the controller finished, so the outcome is read only after that
        // work has run.
        environment.mainLoop().runUntilIdle();
        return outcome;
    }

    // Only the token path is kept. The count shows how many code exchanges and refreshes reached
    // the server, e.g. 1 after sign-in and 2 after one refresh.
    std::vector<sim::RecordedRequest> tokenRequests() const
    {
        std::vector<sim::RecordedRequest> found;
        for (auto& request : server.requests())
            if (request.path == "/o/oauth2/token")
                found.push_back(request);
        return found;
    }

    kinora::testing::AppEnvironment environment;
    sim::Server server;
    std::shared_ptr<platform::auth::FileKeychainBackend> backend;
};

} // namespace

TEST_F(OAuth2Test, SignsInWithPKCEAndKeepsTheTokensInTheKeychain)
{
    std::vector<std::string> logged;
    // Every log line written during the sign-in is kept so that the end of the test can check that
    // no token leaked into the log.
    platform::ScopedLogCapture capture([&](const std::string& line) { logged.push_back(line); });
    Browser browser;
    auto outcome = signIn(browser);
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    ASSERT_TRUE(outcome.auth && outcome.auth->canAuthorize());
    EXPECT_FALSE(outcome.auth->refreshToken().empty());
    EXPECT_FALSE(outcome.auth->shouldRefreshAccessToken());

    ASSERT_EQ(browser.opened.size(), 1u);
    const auto& url = browser.opened[0];
    // rfind with position 0 checks for a prefix: it matches only at the start of the URL.
    EXPECT_EQ(url.rfind(server.baseUrl() + "/o/oauth2/auth?", 0), 0u) << url;
    EXPECT_EQ(queryValue(url, "code_challenge_method"), "S256");
    // The redirect_uri is URL-encoded, so the loopback prefix appears with %3A and %2F escapes;
    // only the port after it varies.
    EXPECT_EQ(queryValue(url, "redirect_uri").rfind("http%3A%2F%2F127.0.0.1%3A", 0), 0u);
    const auto tokens = tokenRequests();
    ASSERT_EQ(tokens.size(), 1u);
    // The token request's form body is given a leading '?' so that queryValue can parse it. Its
    // code_verifier must hash under S256 to the challenge sent in the authorization URL.
    EXPECT_EQ(platform::auth::OAuth2PKCE::s256Challenge(queryValue("?" + tokens[0].body, "code_verifier")), queryValue(url, "code_challenge"));

    // What the keychain holds reads back as the same authorization.
    auto stored = OAuth2SignInController::authForInstalledApp("Kinoraview", configuration().provider, "id", "secret");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->refreshToken(), outcome.auth->refreshToken());
    EXPECT_EQ((*stored)->accessToken(), outcome.auth->accessToken());

    // Neither the access token nor the refresh token may appear in any log line.
    for (const auto& line : logged) {
        EXPECT_EQ(line.find(outcome.auth->accessToken()), std::string::npos) << line;
        EXPECT_EQ(line.find(outcome.auth->refreshToken()), std::string::npos) << line;
    }
}

// Requests to the loopback address without this sign-in's state (any local program can
// send them) get an error page and leave the sign-in waiting for the provider's answer.
TEST_F(OAuth2Test, StrayRequestsAreRefusedAndTheSignInGoesOn)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string& redirect)> stray;
    };
    // Each case keeps the real redirect's path but breaks or drops its state. "state one longer"
    // catches a comparison that checks only a prefix. "refusal with another state" shows that an
    // error reply without the right state does not end the sign-in either.
    const std::vector<Case> cases {
        { "another state", [](const std::string& redirect) { return replaceQueryValue(redirect, "state", "forged"); } },
        { "no state", [](const std::string& redirect) { return redirect.substr(0, redirect.find("&state=")); } },
        { "empty state", [](const std::string& redirect) { return replaceQueryValue(redirect, "state", ""); } },
        { "state one longer", [](const std::string& redirect) { return replaceQueryValue(redirect, "state", queryValue(redirect, "state") + "x"); } },
        { "refusal with another state",
            [](const std::string& redirect) { return redirect.substr(0, redirect.find('?')) + "?error=access_denied&state=forged"; } },
        { "bare path", [](const std::string& redirect) { return redirect.substr(0, redirect.find('?')); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of token requests below covers only that case's
        // sign-in.
        server.clearRequests();
        // The stray request first, then the provider's own redirect.
        Browser browser([&c](const std::string& redirect) { return std::vector<std::string> { c.stray(redirect), redirect }; });
        auto outcome = signIn(browser);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
        EXPECT_TRUE(outcome.auth && outcome.auth->canAuthorize());
        // signIn returns as soon as the controller finishes, which can happen before the browser
        // thread has its second answer, so the test waits for the browser separately.
        ASSERT_TRUE(environment.mainLoop().runUntil([&] { return browser.done(); }, std::chrono::seconds(20)));
        const auto answers = browser.answers();
        ASSERT_EQ(answers.size(), 2u);
        // The stray request gets a 400 and none of the success page's wording.
        EXPECT_EQ(answers[0].status, 400);
        EXPECT_EQ(answers[0].body.find("signed in"), std::string::npos) << answers[0].body;
        EXPECT_EQ(answers[1].status, 200);
        EXPECT_NE(answers[1].body.find("You are signed in"), std::string::npos) << answers[1].body;
        // Only the real redirect led to a code exchange.
        EXPECT_EQ(tokenRequests().size(), 1u);
    }
}

// With only stray requests the sign-in waits until its caller gives up.
TEST_F(OAuth2Test, OnlyStrayRequestsLeaveTheSignInWaiting)
{
    // The only visit carries a forged state, so the controller never gets a usable answer.
    Browser browser([](const std::string& redirect) { return std::vector<std::string> { replaceQueryValue(redirect, "state", "forged") }; });
    platform::Application::shared().setURLOpenerForTesting([&browser](const std::string& url) { return browser.open(url); });
    std::optional<platform::Error> error;
    int calls = 0;
    auto controller = std::make_shared<OAuth2SignInController>(configuration(),
        [&](OAuth2SignInController&, std::shared_ptr<OAuth2Authentication>, std::optional<platform::Error> e) {
            ++calls;
            error = std::move(e);
        });
    ASSERT_TRUE(controller->start());
    // The wait is on the browser because the controller is expected never to finish here.
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return browser.done(); }, std::chrono::seconds(20)));
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(browser.answers().size(), 1u);
    EXPECT_EQ(browser.answers()[0].status, 400);
    EXPECT_FALSE(controller->isFinished());
    EXPECT_EQ(calls, 0);

    // Cancelling runs the completion at once: the count is checked with no turn of the main loop.
    controller->cancel();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), OAuth2SignInController::kErrorCancelled);
    EXPECT_TRUE(tokenRequests().empty());
}

TEST_F(OAuth2Test, ARefusedConsentEndsTheSignIn)
{
    // A refusal that carries the real state, so the controller accepts it as the provider's
    // answer.
    Browser browser([](const std::string& redirect) {
        return std::vector<std::string> { redirect.substr(0, redirect.find('?')) + "?error=access_denied&state=" + queryValue(redirect, "state") };
    });
    auto outcome = signIn(browser);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.auth);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), OAuth2SignInController::kErrorAuthorizationDenied);
    EXPECT_TRUE(tokenRequests().empty());
    // A refused sign-in stores nothing in the keychain.
    EXPECT_FALSE(backend->find("Kinoraview")->has_value());
}

TEST_F(OAuth2Test, PrintsTheAddressWhenNoBrowserOpens)
{
    // An opener that fails makes browserOpened false, so the address presenter gets the
    // authorization URL instead.
    platform::Application::shared().setURLOpenerForTesting([](const std::string&) { return false; });
    std::vector<std::string> presented;
    auto controller = std::make_shared<OAuth2SignInController>(configuration(), [](auto&, auto, auto) {});
    controller->setAddressPresenter([&](const std::string& url) { presented.push_back(url); });
    ASSERT_TRUE(controller->start());
    EXPECT_FALSE(controller->browserOpened());
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], controller->authorizationURL());

    int opened = 0;
    // This opener counts its calls and would succeed. With BrowserMode::Never it must never be
    // called, and the address is presented anyway.
    platform::Application::shared().setURLOpenerForTesting([&](const std::string&) { return ++opened > 0; });
    auto never = std::make_shared<OAuth2SignInController>(configuration(), [](auto&, auto, auto) {});
    never->setBrowserMode(OAuth2SignInController::BrowserMode::Never);
    never->setAddressPresenter([&](const std::string& url) { presented.push_back(url); });
    ASSERT_TRUE(never->start());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(presented.size(), 2u);
}

TEST_F(OAuth2Test, RefreshesBeforeExpiryAndReportsARevokedGrant)
{
    Browser browser;
    auto outcome = signIn(browser);
    ASSERT_TRUE(outcome.auth);
    auto auth = outcome.auth;
    const auto firstToken = auth->accessToken();

    // Far from expiry the token is used as it is.
    std::optional<platform::Result<platform::net::HttpRequest>> authorized;
    // The token is far from expiry, so no request is made and the callback runs before
    // authorizeRequest returns.
    auth->authorizeRequest(platform::net::HttpRequest::get(server.baseUrl() + "/feeds/api/users/default"), [&](auto result) { authorized = std::move(result); });
    ASSERT_TRUE(authorized && *authorized);
    EXPECT_EQ((*authorized)->headers.value("Authorization"), "Bearer " + firstToken);
    EXPECT_EQ(tokenRequests().size(), 1u);

    // Within the margin before expiry it is refreshed first, and the keychain follows.
    auth->setExpirationDate(auth->now() + std::chrono::seconds(30));
    authorized.reset();
    auth->authorizeRequest(platform::net::HttpRequest::get(server.baseUrl() + "/feeds/api/users/default"), [&](auto result) { authorized = std::move(result); });
    // Now the refresh goes over the network, so the main loop has to run until the callback
    // arrives.
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return authorized.has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(*authorized) << authorized->error().localizedDescription();
    EXPECT_NE(auth->accessToken(), firstToken);
    EXPECT_EQ((*authorized)->headers.value("Authorization"), "Bearer " + auth->accessToken());
    EXPECT_EQ(tokenRequests().size(), 2u);
    // Reading the keychain again shows that the refreshed token was written back.
    auto stored = OAuth2SignInController::authForInstalledApp("Kinoraview", configuration().provider, "id", "secret");
    EXPECT_EQ((*stored)->accessToken(), auth->accessToken());

    // Once the grant is revoked the refresh fails with the provider's invalid_grant.
    bool revoked = false;
    OAuth2SignInController::revokeTokenForAuthentication(*auth, [&](platform::Status status) { revoked = status.ok(); });
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return revoked; }, std::chrono::seconds(10)));
    std::optional<platform::Status> refreshed;
    auth->refreshAccessToken([&](platform::Status status) { refreshed = status; });
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return refreshed.has_value(); }, std::chrono::seconds(10)));
    ASSERT_FALSE(*refreshed);
    // The failed status carries the provider's JSON error body under kJsonErrorKey.
    const auto& json = refreshed->error().userInfo().at(platform::net::kJsonErrorKey);
    EXPECT_EQ(json["error"].stringValue(), "invalid_grant");
}

TEST(OAuth2Authentication, PersistenceKeepsTokensAndExpiry)
{
    OAuth2Authentication auth(platform::auth::OAuth2Provider::underRoot("http://127.0.0.1:1"), "id", "secret");
    // With a fixed wall clock the expiry is exact: 1,800,000,000 + expires_in 3600 = 1,800,003,600
    // seconds.
    const platform::Date now { std::chrono::seconds(1'800'000'000) };
    auth.setWallClockForTesting([now] { return now; });
    ASSERT_TRUE(auth.setKeysForResponse(R"({"access_token":"a1","refresh_token":"r1","expires_in":3600,"token_type":"Bearer"})"));
    EXPECT_TRUE(auth.canAuthorize());
    // A response without refresh_token replaces the access token but keeps the earlier refresh
    // token r1.
    ASSERT_TRUE(auth.setKeysForResponse(R"({"access_token":"a2","expires_in":3600})"));
    EXPECT_EQ(auth.refreshToken(), "r1");

    OAuth2Authentication copy(auth.provider(), "id", "secret");
    // The persistence string round-trips the access token, the refresh token and the expiry into a
    // fresh object.
    ASSERT_TRUE(copy.setKeysForPersistenceResponseString(auth.persistenceResponseString()));
    EXPECT_EQ(copy.accessToken(), "a2");
    EXPECT_EQ(copy.refreshToken(), "r1");
    EXPECT_EQ(copy.expirationDate(), now + std::chrono::seconds(3600));

    // Empty text, non-JSON, a JSON array and an object without access_token are all rejected, and
    // the keys stay as they were.
    for (const char* bad : { "", "not json", "[]", R"({"refresh_token":"r"})" })
        EXPECT_FALSE(auth.setKeysForResponse(bad)) << bad;
    EXPECT_EQ(auth.accessToken(), "a2");
    auth.reset();
    EXPECT_FALSE(auth.canAuthorize());
}
