/*
 * Drives the account session end to end against the simulated server and UI: browser sign-in, the
 * profile load, the hidden second web sign-in, sign-out with token revocation, expired and refused
 * tokens, and where the web cookies are kept. The session service, the shared feed services and
 * the cookie store are process-wide, so tests reopen the preferences, empty the cookie store or
 * reset the shared services to play a fresh process. Cookie tests compare the live cookie store
 * with the list kept in the keychain item and check what the preferences file holds.
 */
#include "tests/service/account/AccountTestSupport.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/auth/OAuth2SignInController.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "service/KNAccountPages.h"
#include "service/KNOAuthCredentials.h"
#include "service/YCAccountCookies.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "platform/web/WebView.h"
#include "core/Localized.h"
#include "ui/chrome/YCLoadingViewController.h"

#include <fstream>

using namespace kinora;
using kinora::testing::NotificationLog;

namespace {

// Names of the cookies in the stored list, sorted so they compare with the live store's names;
// empty when nothing is stored.
std::vector<std::string> storedCookieNames()
{
    std::vector<std::string> names;
    const auto stored = YCAccountCookies::storedCookies();
    if (stored)
        for (const auto& entry : *stored)
            names.push_back(entry["Name"].stringValue());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class SessionTest : public kinora::testing::AccountTest { };

TEST_F(SessionTest, SignInLoadsTheProfileAndHandsTheWebSessionOver)
{
    // Expected order: the subscription load starts before the profile is announced, both after
    // sign-in.
    NotificationLog log({ KNYoutubeSessionDidSignInNofitiation, KNYoutubeSessionDidLoadUserProfileNotification, YCSubscriptionLoadStartedNotification });
    auto root = std::make_shared<platform::ui::ViewController>();
    // Sign-in presents its screens over this root, so the test can inspect what is shown.
    ui.driver->setRootViewController(root);
    auto session = YCYouTubeSessionService::sharedService();
    EXPECT_FALSE(session->isSignedIn());

    session->signIn(root);
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers().front()->title(), "Sign In");
    ASSERT_TRUE(run([&] { return session->signInController()->isFinished(); }));
    // Until the profile is there the sign-in pages give way to the loading screen.
    ASSERT_TRUE(std::dynamic_pointer_cast<YCLoadingViewController>(navigation->viewControllers().front()));
    // Both the profile load and the second web sign-in must end before the session is checked.
    ASSERT_TRUE(run([&] { return !session->loadingProfile() && !session->secondLoginWebView(); }));
    // The simulated clock moves a second and the loop drains, so work scheduled after a delay runs
    // before the dismissal is checked.
    ui.app.clock().advance(std::chrono::seconds(1));
    ui.app.mainLoop().runUntilIdle();

    EXPECT_TRUE(session->isSignedIn());
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_TRUE(session->profile());
    EXPECT_EQ(session->profile()->username(), server.defaultUser());
    EXPECT_EQ(log.seen, (std::vector<std::string> { KNYoutubeSessionDidSignInNofitiation, YCSubscriptionLoadStartedNotification,
                            KNYoutubeSessionDidLoadUserProfileNotification }));
    // The profile went out with the new authorization.
    const auto profiles = requestsTo("/feeds/api/users/default");
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(std::any_of(profiles[0].headers.begin(), profiles[0].headers.end(), [](const auto& h) { return h.first == "Authorization"; }));

    // The second sign-in passed the hand-over pages and stopped before the mobile site's
    // root, with every cookie kept in the preferences.
    EXPECT_EQ(requestsTo("/signin").size(), 1u);
    EXPECT_EQ(requestsTo("/signin_passive").size(), 1u);
    EXPECT_TRUE(requestsTo("/").empty());
    EXPECT_EQ(storedCookieNames(), cookieNames());
    // LOGIN_INFO in particular must be among the kept cookies.
    EXPECT_NE(std::find(cookieNames().begin(), cookieNames().end(), "LOGIN_INFO"), cookieNames().end());

    // Where the authorization is kept: only the user can read it.
    EXPECT_TRUE(keychain->find(KNOAuthCredentials::kKeychainItemName)->has_value());
}

TEST_F(SessionTest, SecondSignInNavigationRule)
{
    // Default endpoints are the production hosts, so the rule is checked on the real URLs rather
    // than the simulator's.
    ServiceEndpoints endpoints; // the real hosts
    struct Case {
        std::string url;
        KNAccountPages::Navigation expected;
    };
    const auto allow = KNAccountPages::Navigation::Allow;
    const auto success = KNAccountPages::Navigation::Success;
    // Only a page whose own host is the mobile site counts as Success; the sign-in page, the
    // cookie check and the hand-over pages are Allow, so the web view keeps loading.
    const std::vector<Case> cases {
        { KNAccountPages::secondSignInURL(endpoints), allow },
        { "https://accounts.google.com/CheckCookie?continue=http%3A%2F%2Fm.youtube.com%2F", allow },
        { "http://m.youtube.com/signin?action_handle_signin=true&next=%2F", allow },
        { "https://m.youtube.com/signin_passive?next=/", allow },
        { "http://m.youtube.com/", success },
        { "https://m.youtube.com/?app=m", success },
        { "http://m.youtube.com/index?desktop_uri=%2F", success },
        // Naming the mobile site in a parameter is not being on it.
        { "https://accounts.google.com/x?continue=http://m.youtube.com/", allow },
        { "http://www.youtube.com/", allow },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KNAccountPages::secondSignInNavigation(c.url, endpoints), c.expected) << c.url;
    // Pins the exact sign-in URL, including the continue target encoded once and its inner next
    // value encoded twice (%252F).
    EXPECT_EQ(KNAccountPages::secondSignInURL(endpoints),
        "https://accounts.google.com/ServiceLogin?uilel=3&service=youtube&passive=true&continue=http%3A%2F%2Fm.youtube.com%2Fsignin%3Faction_handle_"
        "signin%3Dtrue%26nomobiletemp%3D1%26warned%3D1%26feature%3Dmobile%26next%3D%252F%26hl%3Den_US&hl=en_US&ltmpl=mobile");
}

TEST_F(SessionTest, SignOutRevokesAndLeavesNoCookies)
{
    signIn();
    NotificationLog log({ KNYoutubeSessionDidSignOutNofitiation });
    auto session = YCYouTubeSessionService::sharedService();
    bool revoked = false;
    // Local state is cleared before signOut returns, as the checks right after show; the callback
    // runs only once the revoke request has been answered, hence the wait at the end.
    session->signOut([&] { revoked = true; });
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_FALSE(session->profile());
    EXPECT_EQ(log.count(KNYoutubeSessionDidSignOutNofitiation), 1);
    EXPECT_FALSE(keychain->find(KNOAuthCredentials::kKeychainItemName)->has_value());
    EXPECT_TRUE(cookieNames().empty());
    EXPECT_TRUE(storedCookieNames().empty());
    EXPECT_FALSE(keychain->find(YCAccountCookies::kKeychainItemName)->has_value());
    EXPECT_FALSE(YCAccountCookies::hasStoredCookies());
    // No shared feed service still holds the old authorization.
    EXPECT_FALSE(YCYoutubeService::gDataService()->authorizer());
    ASSERT_TRUE(run([&] { return revoked; }));
    EXPECT_EQ(requestsTo("/o/oauth2/revoke").size(), 1u);
}

TEST_F(SessionTest, AnExpiredSessionSignsOutWithOneMessage)
{
    signIn();
    NotificationLog log({ KNYoutubeSessionDidSignOutNofitiation });
    // Every token the server issued now fails, so the next authorized request is refused.
    server.expireAllTokens();

    // Captures the single completion the feed service reports.
    struct Recorder final : YCYoutubeServiceDelegate {
        void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>&, const std::optional<platform::Error>& e) override { error = e; done = true; }
        std::optional<platform::Error> error;
        bool done { false };
    };
    auto recorder = std::make_shared<Recorder>();
    auto service = YCYoutubeService::create(recorder);
    service->loadWithQuery(platform::gdata::Query(server.baseUrl() + "/feeds/api/users/default/favorites"));
    ASSERT_TRUE(run([&] { return recorder->done; }));
    ASSERT_TRUE(recorder->error);
    // The error's domain carries the message text and its code is 400.
    EXPECT_EQ(recorder->error->domain(), "The session seems expired.");
    EXPECT_EQ(recorder->error->code(), 400);
    EXPECT_FALSE(YCYouTubeSessionService::sharedService()->isSignedIn());
    EXPECT_EQ(log.count(KNYoutubeSessionDidSignOutNofitiation), 1);
    // Expiry signs out once and never shows an alert; the error goes only to the delegate.
    EXPECT_TRUE(platform::ui::AlertPresenter::shared().history().empty());
}

TEST_F(SessionTest, ARevokedRefreshTokenSignsOutCleanly)
{
    signIn();
    auto session = YCYouTubeSessionService::sharedService();
    // The stored authorization's access token has run out and its grant was revoked.
    auto stored = session->auth();
    bool revoked = false;
    // The grant is revoked at the server first; then the expiry is backdated an hour so the next
    // use must refresh, and that refresh fails.
    platform::auth::OAuth2SignInController::revokeTokenForAuthentication(*stored, [&](platform::Status) { revoked = true; });
    ASSERT_TRUE(run([&] { return revoked; }));
    stored->setExpirationDate(stored->now() - std::chrono::hours(1));
    // Saved to the keychain and the shared services reset, so the profile load reads this
    // authorization rather than a cached one.
    ASSERT_TRUE(platform::auth::OAuth2SignInController::saveParamsToKeychainForName(KNOAuthCredentials::kKeychainItemName, *stored));
    YCYoutubeService::resetSharedServicesForTesting();

    NotificationLog log({ KNYoutubeSessionDidSignOutNofitiation, KNYoutubeSessionDidLoadUserProfileNotification });
    session->loadUserProfile();
    ASSERT_TRUE(run([&] { return !session->loadingProfile(); }));
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_FALSE(session->profile());
    // Only the sign-out is posted; no profile load is announced.
    EXPECT_EQ(log.seen, std::vector<std::string> { KNYoutubeSessionDidSignOutNofitiation });
    // The refresh failed; no feed request went out with a dead token.
    EXPECT_EQ(requestsTo("/feeds/api/users/default").size(), 1u);
}

TEST_F(SessionTest, AProfileRefusedWith401SignsOutAndOffersTheTutorial)
{
    // An authorization the service never issued.
    auto auth = std::make_shared<platform::auth::OAuth2Authentication>(YCYouTubeSessionService::oauthConfiguration().provider, "id", "secret");
    // The keys are read from a token response body, in the form the server would send it.
    ASSERT_TRUE(auth->setKeysForResponse(R"({"access_token":"never-issued","refresh_token":"never-issued-either","expires_in":3600})"));
    ASSERT_TRUE(platform::auth::OAuth2SignInController::saveParamsToKeychainForName(KNOAuthCredentials::kKeychainItemName, *auth));
    auto session = YCYouTubeSessionService::sharedService();
    // Stored keys alone count as signed in, before the server has seen them.
    ASSERT_TRUE(session->isSignedIn());

    NotificationLog log({ KNYoutubeSessionDidSignOutNofitiation });
    session->loadUserProfile();
    session->loadUserProfile(); // in flight: nothing more
    ASSERT_TRUE(run([&] { return !session->loadingProfile(); }));
    // One request proves that the second call, made while loading, was ignored.
    EXPECT_EQ(requestsTo("/feeds/api/users/default").size(), 1u);
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_EQ(log.count(KNYoutubeSessionDidSignOutNofitiation), 1);

    // The refusal shows exactly one alert, with the login-failed title and message.
    auto alerts = platform::ui::AlertPresenter::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), localized("Error_Login_Failed_Title"));
    EXPECT_EQ(alerts[0]->message(), localized("Error_Login_Failed_Message"));
    // No screen has started a sign-in yet, so the tutorial has nowhere to go.
    session->clickedButtonAtIndex(*alerts[0], 1);
    // Still one alert visible: the button opened nothing further.
    EXPECT_EQ(platform::ui::AlertPresenter::shared().visibleAlerts().size(), 1u);
}

TEST_F(SessionTest, CookiesSurviveARestartAndBadEntriesAreSkipped)
{
    signIn();
    const auto before = cookieNames();
    ASSERT_FALSE(before.empty());

    // Damaged entries beside the good ones.
    auto stored = *YCAccountCookies::storedCookies();
    // Three damaged entries: a plain string, a dictionary without a Name, and a value containing a
    // tab.
    stored.push_back(platform::Value("not a cookie"));
    stored.push_back(platform::Dictionary { { "Value", "no name" }, { "Domain", "127.0.0.1" } });
    stored.push_back(platform::Dictionary { { "Name", "X" }, { "Value", "a\tb" }, { "Domain", "127.0.0.1" } });
    // Serialized as a property list into the same keychain item that restore reads.
    ASSERT_TRUE(keychain->store(YCAccountCookies::kKeychainItemName, *platform::PropertyList::serialize(platform::Value(stored))));

    // A new process: the preferences from disk, an empty cookie storage.
    ui.app.reopenDefaults();
    platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    // The skip count accumulates across calls, so the difference measures this restore alone.
    const int skippedBefore = YCAccountCookies::skippedCookieCount();
    YCAccountCookies::restoreCookies();
    EXPECT_EQ(YCAccountCookies::skippedCookieCount() - skippedBefore, 3);
    // Exactly the three damaged entries are skipped and every good cookie comes back.
    EXPECT_EQ(cookieNames(), before);

    // The renewal loads the sign-in page again with the restored cookies.
    auto renewal = YCAccountCookies::renewWebView();
    ASSERT_TRUE(renewal);
    ASSERT_TRUE(run([&] { return !renewal->isLoading(); }));
    // The reloaded page reports the session as signed in.
    EXPECT_NE(renewal->pageText().find("Signed in"), std::string::npos);
}

TEST_F(SessionTest, LoginRequiredAlertWhenSignedOut)
{
    int wentToAccount = 0;
    // The handler counts presses of the Account button.
    YCAccountLoginRequiredAlertView::setGoToAccountHandler([&] { ++wentToAccount; });
    // Signed out, the check returns false and shows the alert.
    EXPECT_FALSE(YCAccountLoginRequiredAlertView::alertIfNoSignedIn());
    auto alerts = platform::ui::AlertPresenter::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Login Required");
    EXPECT_EQ(alerts[0]->message(), "You have to log into your YouTube account first");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 2);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Account");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Cancel");
    // Cancel (index 1) leaves the handler alone; Account (index 0) calls it once.
    YCAccountLoginRequiredAlertView::clickedButtonAtIndex(1);
    EXPECT_EQ(wentToAccount, 0);
    YCAccountLoginRequiredAlertView::clickedButtonAtIndex(0);
    EXPECT_EQ(wentToAccount, 1);
    // Cleared so that the handler, which captures a local of this test, is not called later.
    YCAccountLoginRequiredAlertView::setGoToAccountHandler({});

    signIn();
    // History is reset so the signed-in check is judged on its own alerts.
    platform::ui::AlertPresenter::shared().resetForTesting();
    EXPECT_TRUE(YCAccountLoginRequiredAlertView::alertIfNoSignedIn());
    EXPECT_TRUE(platform::ui::AlertPresenter::shared().history().empty());
}

TEST_F(SessionTest, TheWebSessionIsKeptWithTheSignInNotInThePreferences)
{
    signIn();
    ASSERT_FALSE(cookieNames().empty());
    EXPECT_EQ(storedCookieNames(), cookieNames());
    EXPECT_TRUE(keychain->find(YCAccountCookies::kKeychainItemName)->has_value());
    // Reopening reads the preferences back from disk, so an unsaved in-memory key would not count.
    ui.app.reopenDefaults();
    EXPECT_FALSE(ui.app.defaults().hasKey(keys::kCookies));
    std::ifstream file(platform::Directories::current().preferencesFile);
    const std::string preferences((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The raw file is searched for each live cookie's value, catching a copy stored under any key
    // or in any format.
    for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        EXPECT_EQ(preferences.find(cookie.value), std::string::npos) << cookie.name;
}

TEST_F(SessionTest, CookiesAnEarlierVersionLeftInThePreferencesMoveToTheKeychainAtStart)
{
    signIn();
    const auto names = cookieNames();
    ASSERT_FALSE(names.empty());
    platform::Array cookies = *YCAccountCookies::storedCookies();

    struct Case {
        const char* name;
        bool keychainHoldsNewer;
    };
    // Two starting states: no keychain item, or a keychain item holding a one-cookie list that
    // counts as newer than the preferences copy.
    for (const Case& c : { Case { "OnlyInThePreferences", false }, Case { "KeychainNewer", true } }) {
        SCOPED_TRACE(c.name);
        // As an earlier version left things: the list in the preferences file.
        if (c.keychainHoldsNewer) {
            ASSERT_TRUE(keychain->store(YCAccountCookies::kKeychainItemName, *platform::PropertyList::serialize(platform::Value(platform::Array { cookies.front() }))));
        } else {
            ASSERT_TRUE(keychain->remove(YCAccountCookies::kKeychainItemName));
        }
        ui.app.defaults().setObject(cookies, keys::kCookies);
        ASSERT_TRUE(ui.app.defaults().synchronize());
        // With the list in the preferences, stored cookies are reported.
        EXPECT_TRUE(YCAccountCookies::hasStoredCookies());

        // A new process starts.
        ui.app.reopenDefaults();
        platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        YCAccountCookies::restoreCookies();
        // Reopened again to see what restore wrote to disk.
        ui.app.reopenDefaults();
        EXPECT_FALSE(ui.app.defaults().hasKey(keys::kCookies));
        if (c.keychainHoldsNewer) {
            // The keychain's one-cookie list wins and the preferences copy is dropped, not merged.
            EXPECT_EQ(storedCookieNames(), (std::vector<std::string> { cookies.front()["Name"].stringValue() }));
        } else {
            // With no keychain item, the whole preferences list moves into the keychain and into
            // the live store.
            EXPECT_EQ(storedCookieNames(), names);
            EXPECT_EQ(cookieNames(), names);
        }
    }
}

TEST_F(SessionTest, CookiesStayInThePreferencesWhenTheKeychainRefuses)
{
    const platform::Array cookies { platform::Dictionary { { "Name", "SID" }, { "Value", "v" }, { "Domain", "127.0.0.1" }, { "Path", "/" } } };
    ui.app.defaults().setObject(cookies, keys::kCookies);
    ASSERT_TRUE(ui.app.defaults().synchronize());
    // A keychain that cannot keep anything: its directory is open to others.
    std::filesystem::create_directories(ui.app.home() / "keyring");
    std::filesystem::permissions(ui.app.home() / "keyring", std::filesystem::perms::all);
    {
        // The capture swallows the log lines that the refused store produces.
        platform::ScopedLogCapture quiet([](const std::string&) { });
        YCAccountCookies::moveCookiesOutOfPreferences();
    }
    ui.app.reopenDefaults();
    // Refused, the move leaves the preferences exactly as they were, cookies and all.
    EXPECT_EQ(ui.app.defaults().objectForKey(keys::kCookies), platform::Value(cookies));
    std::filesystem::permissions(ui.app.home() / "keyring", std::filesystem::perms::owner_all);
}
