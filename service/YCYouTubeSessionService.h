#pragma once

#include "core/StartupHooks.h"
#include "platform/auth/OAuth2SignInController.h"
#include "platform/gdata/Entry.h"
#include "platform/foundation/Error.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"
#include "service/YCSignInScreens.h"
#include "service/YCYoutubeServiceDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::web {
class WebView;
}

namespace kinora {

class YCYoutubeService;

inline constexpr const char* KNYoutubeSessionDidSignInNofitiation = "KNYoutubeSessionDidSignInNofitiation";
inline constexpr const char* KNYoutubeSessionDidSignOutNofitiation = "KNYoutubeSessionDidSignOutNofitiation";
inline constexpr const char* KNYoutubeSessionDidLoadUserProfileNotification = "KNYoutubeSessionDidLoadUserProfileNotification";

// The account session: the OAuth 2 sign-in that authorizes the feed requests, the
// second sign-in that gives the shared cookie storage the mobile web site's session,
// the signed-in user's profile, and sign-out. One shared instance; main thread only.
//
// Whether a user is signed in follows the keychain item "Kinoraview", not the profile:
// auth() reads it afresh each time.
class YCYouTubeSessionService final : public YCYoutubeServiceDelegate,
                                      public platform::web::WebViewDelegate,
                                      public platform::ui::AlertViewDelegate,
                                      public std::enable_shared_from_this<YCYouTubeSessionService> {
public:
    static std::shared_ptr<YCYouTubeSessionService> sharedService();

    // Starts the sign-in. With a presenting screen, the sign-in screen is presented over
    // it; without one (the command line) the controller just runs.
    void signIn(const platform::ui::ViewController::Pointer& presentingViewController);
    // Signs out: forgets the profile, revokes and removes the stored authorization,
    // clears the feed authorizer and the web cookies, and posts the notification. The
    // completion (optional) hears when the revocation has been answered.
    void signOut(std::function<void()> revoked = {});
    bool isSignedIn();
    // The stored authorization (possibly one that cannot authorize).
    std::shared_ptr<platform::auth::OAuth2Authentication> auth();

    void loadUserProfile();
    void doSecondLogin();
    // Dismisses whatever the presenting screen presents, animated.
    void dismissOAuthViewController();

    // The profile entry of the signed-in user, if loaded.
    const std::shared_ptr<const platform::gdata::Entry>& profile() const { return m_profile; }
    bool loadingProfile() const { return m_loadingProfile; }
    std::shared_ptr<platform::ui::ViewController> presentingViewController() const { return m_presentingViewController.lock(); }
    const std::shared_ptr<platform::web::WebView>& secondLoginWebView() const { return m_secondLoginWebView; }
    const std::shared_ptr<YCYoutubeService>& userProfileService() const { return m_userProfileService; }

    // The sign-in controller's completion.
    void viewControllerFinishedWithAuth(platform::auth::OAuth2SignInController&, std::shared_ptr<platform::auth::OAuth2Authentication>,
        std::optional<platform::Error>);

    // The controller of the sign-in in progress or last finished, and its error.
    const std::shared_ptr<platform::auth::OAuth2SignInController>& signInController() const { return m_signInController; }
    const std::optional<platform::Error>& lastSignInError() const { return m_lastSignInError; }
    // How the next sign-ins reach the user (the command line prints the address).
    void setSignInOptions(platform::auth::OAuth2SignInController::BrowserMode, std::function<void(const std::string&)> addressPresenter);

    // The sign-in controller's settings: scope, client, keychain item and endpoints.
    static platform::auth::OAuth2SignInController::Configuration oauthConfiguration();

    // Profile results.
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;
    // Second sign-in.
    bool shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest&, platform::web::WebViewNavigationType) override;
    // Login-failed alert: button 1 opens the tutorial.
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

    // Connects the feed service to this session (who is signed in, the authorizer, the
    // expired-session sign-out). Done before the first feed request.
    static void installFeedAccountSession();
    // The application delegate's account steps: restoring and saving the web cookies,
    // and reloading the profile of a stored sign-in at start-up.
    static void installStartupHooks(StartupHooks&);
    // The screens the sign-in presents (none: the sign-in runs without screens).
    static void setSignInScreens(std::shared_ptr<YCSignInScreens>);

private:
    YCYouTubeSessionService() = default;
    void setFeedAuthorizer(const std::shared_ptr<platform::auth::OAuth2Authentication>&);
    void showLoginFailedAlert();

    std::weak_ptr<platform::ui::ViewController> m_presentingViewController;
    std::shared_ptr<platform::web::WebView> m_secondLoginWebView;
    std::shared_ptr<const platform::gdata::Entry> m_profile;
    bool m_loadingProfile { false };
    std::shared_ptr<YCYoutubeService> m_userProfileService;

    std::shared_ptr<platform::auth::OAuth2SignInController> m_signInController;
    std::optional<platform::Error> m_lastSignInError;
    std::weak_ptr<platform::ui::NavigationController> m_signInNavigationController;
    platform::auth::OAuth2SignInController::BrowserMode m_browserMode { platform::auth::OAuth2SignInController::BrowserMode::Open };
    std::function<void(const std::string&)> m_addressPresenter;
    bool m_keychainProblemReported { false };
    // Main thread only, like the session.
    static inline std::shared_ptr<YCSignInScreens> s_signInScreens;
};

} // namespace kinora
