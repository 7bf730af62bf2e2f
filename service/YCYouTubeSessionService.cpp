/*
 * Runs the account session: the OAuth 2 sign-in, a hidden web-view sign-in that fills the cookie
 * store, the profile fetch and sign-out. signIn builds a controller whose completion,
 * viewControllerFinishedWithAuth, installs the authorization on the signed-in feed configurations,
 * starts the web sign-in and then loadUserProfile. The profile answer dismisses the sign-in screen
 * and reloads the shared subscriptions. SessionForFeeds exposes the shared instance to the feed
 * layer through FeedAccountSession, which lets a feed request sign the user out when its grant has
 * expired.
 */
#include "service/YCYouTubeSessionService.h"

#include "core/ServiceEndpoints.h"
#include "core/YCApplication.h"
#include "platform/auth/OAuth2Provider.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/WebView.h"
#include "service/KNAccountPages.h"
#include "service/KNOAuthCredentials.h"
#include "service/YCAccountCookies.h"
#include "service/YCSubscriptionService.h"
#include "service/FeedAccountSession.h"
#include "service/YCYoutubeService.h"
#include "core/Localized.h"

#include <mutex>

namespace kinora {

using platform::auth::OAuth2Authentication;
using platform::auth::OAuth2SignInController;

namespace {

bool isExpiredGrant(const platform::Error& error)
{
    // The server's error body sits in userInfo under the JSON key; an error without a body counts
    // as not expired.
    const auto found = error.userInfo().find(platform::net::kJsonErrorKey);
    return found != error.userInfo().end() && found->second["error"].stringValue() == "invalid_grant";
}

void post(const char* name)
{
    // Session notifications carry the application object as their sender, not this service.
    platform::NotificationCenter::defaultCenter().post(name, &YCApplication::shared());
}

} // namespace

std::shared_ptr<YCYouTubeSessionService> YCYouTubeSessionService::sharedService()
{
    static std::mutex mutex;
    static std::shared_ptr<YCYouTubeSessionService> shared;
    std::lock_guard lock(mutex);
    if (!shared)
        shared = std::shared_ptr<YCYouTubeSessionService>(new YCYouTubeSessionService);
    return shared;
}

OAuth2SignInController::Configuration YCYouTubeSessionService::oauthConfiguration()
{
    const auto& endpoints = ServiceEndpoints::current();
    // Both hosts come from the current endpoints, so each call builds the configuration from
    // whatever endpoints are current at that moment.
    return {
        endpoints.secureRoot(endpoints.feedHost) + "/feeds/",
        KNOAuthCredentials::kClientID,
        KNOAuthCredentials::kClientSecret,
        KNOAuthCredentials::kKeychainItemName,
        platform::auth::OAuth2Provider::underRoot(endpoints.secureRoot(endpoints.accountsHost)),
    };
}

void YCYouTubeSessionService::setSignInOptions(OAuth2SignInController::BrowserMode mode, std::function<void(const std::string&)> addressPresenter)
{
    m_browserMode = mode;
    m_addressPresenter = std::move(addressPresenter);
}

std::shared_ptr<OAuth2Authentication> YCYouTubeSessionService::auth()
{
    const auto configuration = oauthConfiguration();
    auto stored = OAuth2SignInController::authForInstalledApp(configuration.keychainItemName, configuration.provider, configuration.clientID,
        configuration.clientSecret);
    if (stored)
        return *stored;
    // A keyring that refuses is reported (once), and the user counts as signed out.
    if (!m_keychainProblemReported) {
        m_keychainProblemReported = true;
        platform::logLine("Cannot read the sign-in: " + stored.error().localizedDescription());
    }
    // A fresh authorization for the same provider and client, with nothing stored in it.
    return std::make_shared<OAuth2Authentication>(configuration.provider, configuration.clientID, configuration.clientSecret);
}

void YCYouTubeSessionService::setSignInScreens(std::shared_ptr<YCSignInScreens> screens)
{
    // Static: one set of screens serves every later sign-in.
    s_signInScreens = std::move(screens);
}

bool YCYouTubeSessionService::isSignedIn()
{
    return auth()->canAuthorize();
}

void YCYouTubeSessionService::signIn(const platform::ui::ViewController::Pointer& presentingViewController)
{
    // Only one sign-in runs at a time; an unfinished one is cancelled before the new controller
    // replaces it.
    if (m_signInController && !m_signInController->isFinished())
        m_signInController->cancel();
    m_lastSignInError.reset();
    // The completion and the dismiss callback hold only a weak reference, so a pending sign-in
    // does not keep the session alive.
    std::weak_ptr<YCYouTubeSessionService> weakThis = weak_from_this();
    auto controller = std::make_shared<OAuth2SignInController>(oauthConfiguration(),
        [weakThis](OAuth2SignInController& finished, std::shared_ptr<OAuth2Authentication> auth, std::optional<platform::Error> error) {
            if (auto self = weakThis.lock())
                self->viewControllerFinishedWithAuth(finished, std::move(auth), std::move(error));
        });
    controller->setBrowserMode(m_browserMode);
    if (m_addressPresenter)
        controller->setAddressPresenter(m_addressPresenter);
    m_signInController = controller;

    // A null screen leaves the last presenting screen in place, so a later dismissal still goes
    // through it.
    if (presentingViewController)
        m_presentingViewController = presentingViewController;
    if (presentingViewController && s_signInScreens) {
        m_signInNavigationController = s_signInScreens->presentSignIn(presentingViewController, [weakThis] {
            if (auto self = weakThis.lock())
                self->dismissOAuthViewController();
        });
    }

    // A controller that cannot start reports through the same completion, so lastSignInError is
    // set in that case too.
    if (auto started = controller->start(); !started)
        viewControllerFinishedWithAuth(*controller, nullptr, started.error());
}

void YCYouTubeSessionService::viewControllerFinishedWithAuth(OAuth2SignInController&, std::shared_ptr<OAuth2Authentication> auth,
    std::optional<platform::Error> error)
{
    // A failed or cancelled sign-in changes nothing: the user closes the screen.
    if (error || !auth) {
        // A missing authorization without an error still records one, so every failed finish
        // leaves lastSignInError set.
        m_lastSignInError = error ? *error : platform::Error("OAuth2", -1, "The sign-in did not complete");
        return;
    }
    // The authorizer goes in first: the profile request started below must already carry the
    // token.
    setFeedAuthorizer(auth);
    if (auto navigation = m_signInNavigationController.lock(); navigation && s_signInScreens)
        s_signInScreens->showSignInProgress(*navigation);
    post(KNYoutubeSessionDidSignInNofitiation);
    // Both are asynchronous; the profile load does not wait for the web sign-in.
    doSecondLogin();
    loadUserProfile();
}

void YCYouTubeSessionService::loadUserProfile()
{
    // A call made while a fetch runs is ignored, so the start-up hook and the sign-in completion
    // cannot start two fetches.
    if (m_loadingProfile)
        return;
    // The old profile is dropped at once; profile() stays null until this fetch answers.
    m_profile.reset();
    m_loadingProfile = true;
    m_userProfileService = YCYoutubeService::create(weak_from_this());
    m_userProfileService->fetchUserProfile();
}

void YCYouTubeSessionService::serviceDidLoadFeed(YCYoutubeService& service, const FetchedObject& object, const std::optional<platform::Error>& error)
{
    // Answers of a replaced profile service are ignored.
    if (&service != m_userProfileService.get())
        return;
    m_loadingProfile = false;
    // The sign-in screen closes whether or not the profile loaded.
    dismissOAuthViewController();
    if (!error) {
        const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&object);
        // An answer that is not an entry leaves the profile null but still counts as a successful
        // load.
        m_profile = entry ? *entry : nullptr;
        // Each successful profile load restarts the subscription load.
        YCSubscriptionService::sharedService()->reload();
        post(KNYoutubeSessionDidLoadUserProfileNotification);
        return;
    }
    // An expired grant that reaches here was already handled by the feed service (or by
    // another request that met it first): the user is signed out and told so once.
    if (error->code() == 401 && !isExpiredGrant(*error)) {
        // Any other 401 means the stored authorization is refused, so the user is signed out and
        // offered the tutorial. Errors other than 401 leave the session as it is.
        signOut();
        showLoginFailedAlert();
    }
}

void YCYouTubeSessionService::showLoginFailedAlert()
{
    auto alert = std::make_shared<platform::ui::AlertView>(localized("Error_Login_Failed_Title"), localized("Error_Login_Failed_Message"),
        weak_from_this(), localized("Cancel"), std::vector<std::string> { localized("Watch_Tutorial") });
    alert->show();
}

void YCYouTubeSessionService::clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex)
{
    // Index 0 is Cancel; index 1 is the only other button, the tutorial.
    if (buttonIndex != 1)
        return;
    // The tutorial opens over the screen the last sign-in was presented from; with that screen
    // gone, nothing happens.
    auto presenting = m_presentingViewController.lock();
    if (!presenting)
        return;
    if (s_signInScreens)
        s_signInScreens->presentTutorial(presenting);
}

void YCYouTubeSessionService::signOut(std::function<void()> revoked)
{
    m_profile.reset();
    // Read before the removal, because afterwards auth() no longer returns the token to revoke.
    const auto stored = auth();
    const auto itemName = oauthConfiguration().keychainItemName;
    // A failed removal is only logged; the rest of the sign-out goes on.
    if (auto removed = OAuth2SignInController::removeAuthFromKeychainForName(itemName); !removed)
        platform::logLine("Cannot remove the sign-in: " + removed.error().localizedDescription());
    // The provider forgets the grant too; the local sign-out does not wait for it.
    if (stored->canAuthorize()) {
        OAuth2SignInController::revokeTokenForAuthentication(*stored, [revoked = std::move(revoked)](platform::Status) {
            if (revoked)
                revoked();
        });
    } else if (revoked) {
        revoked();
    }
    // Clears the token from both signed-in feed configurations.
    setFeedAuthorizer(nullptr);
    YCAccountCookies::clearCookies();
    post(KNYoutubeSessionDidSignOutNofitiation);
}

void YCYouTubeSessionService::doSecondLogin()
{
    // The view is hidden: the user never sees the second sign-in, which only sets cookies.
    auto webView = std::make_shared<platform::web::WebView>();
    webView->setHidden(true);
    webView->setDelegate(weak_from_this());
    m_secondLoginWebView = webView;
    webView->loadRequest(platform::net::HttpRequest::get(KNAccountPages::secondSignInURL()));
}

bool YCYouTubeSessionService::shouldStartLoadWithRequest(platform::web::WebView& webView, const platform::net::HttpRequest& request,
    platform::web::WebViewNavigationType)
{
    // Pages of the sign-in flow load normally; the first navigation elsewhere marks the second
    // sign-in as done.
    if (KNAccountPages::secondSignInNavigation(request.url) == KNAccountPages::Navigation::Allow)
        return true;
    // The cookies set by the flow are saved now, before the view is released.
    YCAccountCookies::backupCookies();
    if (&webView == m_secondLoginWebView.get()) {
        // The view is in the middle of calling us; let it finish before it goes.
        auto finished = std::move(m_secondLoginWebView);
        // The empty task holds the last reference until the main run loop runs it, after the
        // view's callback has returned.
        platform::RunLoop::main().post([finished] {});
    }
    return false;
}

void YCYouTubeSessionService::dismissOAuthViewController()
{
    auto presenting = m_presentingViewController.lock();
    if (!presenting)
        return;
    // A screen inside containers (a tab's navigation) presents through the root of them.
    while (auto parent = presenting->parentViewController())
        presenting = parent;
    // Dismisses only when something is presented, so a second call does nothing.
    if (presenting->presentedViewController())
        presenting->dismissViewControllerAnimated(true);
}

void YCYouTubeSessionService::setFeedAuthorizer(const std::shared_ptr<OAuth2Authentication>& auth)
{
    // The anonymous configurations never carry the account.
    YCYoutubeService::gDataService()->setAuthorizer(auth);
    YCYoutubeService::gDataServiceWithCache()->setAuthorizer(auth);
}

namespace {

// What the feed service asks of the session.
class SessionForFeeds final : public FeedAccountSession {
public:
    // Each call goes to the shared instance, so the feed layer sees the same keychain state as the
    // session.
    bool isSignedIn() const override { return YCYouTubeSessionService::sharedService()->isSignedIn(); }
    std::string userName() const override
    {
        const auto& profile = YCYouTubeSessionService::sharedService()->profile();
        // Empty until the profile has loaded.
        return profile ? profile->username() : std::string();
    }
    void signOut() override { YCYouTubeSessionService::sharedService()->signOut(); }
    std::shared_ptr<platform::gdata::Authorizer> authorizer() const override
    {
        auto auth = YCYouTubeSessionService::sharedService()->auth();
        // A stored authorization that cannot authorize is reported as no authorizer.
        return auth->canAuthorize() ? auth : nullptr;
    }
};

} // namespace

void YCYouTubeSessionService::installStartupHooks(StartupHooks& hooks)
{
    // Installed first, so the feed layer has its session before any hook can make a feed request.
    installFeedAccountSession();
    hooks.restoreCookies = [] { YCAccountCookies::restoreCookies(); };
    hooks.backupCookies = [] { YCAccountCookies::backupCookies(); };
    // With a stored sign-in, the profile, and after it the subscriptions, load at start-up without
    // a new sign-in.
    hooks.loadUserProfileIfSignedIn = [] {
        auto session = sharedService();
        if (session->isSignedIn())
            session->loadUserProfile();
    };
}

void YCYouTubeSessionService::installFeedAccountSession()
{
    FeedAccountSession::setShared(std::make_shared<SessionForFeeds>());
}

} // namespace kinora
