#pragma once

#include "platform/auth/OAuth2Authentication.h"
#include "platform/auth/OAuth2LoopbackListener.h"
#include "platform/auth/OAuth2PKCE.h"
#include "platform/net/HttpFetch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::auth {

// Signs a user in with the authorization-code flow for native applications (RFC 8252):
// a loopback redirect on 127.0.0.1, PKCE (S256) and a random state. start() opens the
// authorization page in the desktop's browser, or hands its address to the address
// presenter when no browser opens (or none is wanted). The browser's redirect brings
// the code back; it is exchanged for tokens, which are stored in the keychain item and
// passed to the completion. A request to the loopback address without this sign-in's
// state is ignored: the sign-in goes on waiting for the provider's answer until the
// caller's time limit cancels it. The completion runs exactly once, on the main thread,
// with the authorization or the error (a denied consent, a failed exchange, a keychain
// that refuses, cancel()). Main thread only.
class OAuth2SignInController : public std::enable_shared_from_this<OAuth2SignInController> {
public:
    using Completion = std::function<void(OAuth2SignInController&, std::shared_ptr<OAuth2Authentication>, std::optional<Error>)>;

    enum class BrowserMode { Open, Never };

    struct Configuration {
        std::string scope;
        std::string clientID;
        std::string clientSecret;
        std::string keychainItemName;
        OAuth2Provider provider;
    };

    static constexpr const char* kErrorDomain = "OAuth2";
    static constexpr long kErrorCancelled = -1000;
    static constexpr long kErrorAuthorizationDenied = -1002;

    OAuth2SignInController(Configuration, Completion);
    ~OAuth2SignInController();
    OAuth2SignInController(const OAuth2SignInController&) = delete;
    OAuth2SignInController& operator=(const OAuth2SignInController&) = delete;

    void setBrowserMode(BrowserMode mode) { m_browserMode = mode; }
    // Shows the authorization address to the user when no browser was opened (default:
    // one log line).
    void setAddressPresenter(std::function<void(const std::string&)> presenter) { m_addressPresenter = std::move(presenter); }

    // Starts listening and opens (or presents) the authorization page.
    Status start();
    // Ends the sign-in with a cancelled error (nothing happens once it has finished).
    void cancel();

    const std::string& authorizationURL() const { return m_authorizationURL; }
    bool browserOpened() const { return m_browserOpened; }
    bool isFinished() const { return m_finished; }
    const Configuration& configuration() const { return m_configuration; }

    // The authorization stored under the keychain item, or one that cannot authorize
    // when there is none. An unreadable item or a refusing keychain is an error.
    static Result<std::shared_ptr<OAuth2Authentication>> authForInstalledApp(const std::string& keychainItemName,
        const OAuth2Provider&, const std::string& clientID, const std::string& clientSecret);
    static Status saveParamsToKeychainForName(const std::string& keychainItemName, const OAuth2Authentication&);
    static Status removeAuthFromKeychainForName(const std::string& keychainItemName);
    // Asks the provider to revoke the refresh token (or the access token when there is
    // no refresh token). The completion runs on the main thread.
    static void revokeTokenForAuthentication(const OAuth2Authentication&, std::function<void(Status)> completion = {});

private:
    void handleRedirect(OAuth2LoopbackListener::Redirect);
    void exchangeCode(const std::string& code);
    void finish(std::shared_ptr<OAuth2Authentication>, std::optional<Error>);

    const Configuration m_configuration;
    Completion m_completion;
    BrowserMode m_browserMode { BrowserMode::Open };
    std::function<void(const std::string&)> m_addressPresenter;
    std::unique_ptr<OAuth2LoopbackListener> m_listener;
    std::shared_ptr<net::HttpFetch> m_exchange;
    OAuth2PKCE m_pkce;
    std::string m_state;
    std::string m_redirectURI;
    std::string m_authorizationURL;
    bool m_browserOpened { false };
    bool m_started { false };
    bool m_finished { false };
};

} // namespace platform::auth
