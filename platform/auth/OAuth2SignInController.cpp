/*
 * Runs one interactive sign-in. start() makes the PKCE pair and state, starts the loopback
 * listener and builds the authorization address. The listener's redirect reaches handleRedirect on
 * the main thread, exchangeCode trades the code for tokens, and finish tears everything down and
 * calls the completion once. m_finished and m_exchange keep later redirects from starting a second
 * exchange or a second completion. The static helpers load, save, remove and revoke authorizations
 * through the shared keychain and fetcher, without a controller.
 */
#include "platform/auth/OAuth2SignInController.h"

#include "platform/app/Application.h"
#include "platform/auth/FormEncoding.h"
#include "platform/auth/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpFetcher.h"

namespace platform::auth {

OAuth2SignInController::OAuth2SignInController(Configuration configuration, Completion completion)
    : m_configuration(std::move(configuration))
    , m_completion(std::move(completion))
    , m_addressPresenter([](const std::string& url) { logLine("Open this address in a browser to sign in: " + url); })
{
}

OAuth2SignInController::~OAuth2SignInController()
{
    // Cancels a token exchange still in flight; the listener's own destructor stops its server
    // thread.
    if (m_exchange)
        m_exchange->cancel();
}

Status OAuth2SignInController::start()
{
    if (m_started)
        return Error(kErrorDomain, -1, "This sign-in has already started");
    // Set before anything can fail, so even a start() that failed cannot be repeated on this
    // controller.
    m_started = true;
    auto pkce = OAuth2PKCE::generate();
    auto state = OAuth2PKCE::randomToken(24);
    if (!pkce)
        return pkce.error();
    if (!state)
        return state.error();
    m_pkce = *pkce;
    m_state = *state;

    m_listener = std::make_unique<OAuth2LoopbackListener>();
    // The listener's thread only posts; the controller is looked up again on the main thread.
    auto started = m_listener->start(m_state, [weakThis = weak_from_this()](OAuth2LoopbackListener::Redirect redirect) {
        // Hops to the main thread; weakThis keeps a redirect that arrives after the controller is
        // gone from touching it.
        RunLoop::performOnMain([weakThis, redirect = std::move(redirect)]() mutable {
            if (auto self = weakThis.lock())
                self->handleRedirect(std::move(redirect));
        });
    });
    if (!started)
        return started;
    // The port is chosen at bind time, so the redirect address exists only after the listener has
    // started.
    m_redirectURI = m_listener->redirectURI();

    const auto& provider = m_configuration.provider;
    // Joins with '&' when the configured authorization address already carries a query.
    m_authorizationURL = provider.authorizationURL + (provider.authorizationURL.find('?') == std::string::npos ? "?" : "&")
        + formEncoded({
            { "response_type", "code" },
            { "client_id", m_configuration.clientID },
            { "redirect_uri", m_redirectURI },
            { "scope", m_configuration.scope },
            { "state", m_state },
            { "code_challenge", m_pkce.challenge },
            { "code_challenge_method", OAuth2PKCE::kMethod },
        });

    // True only when the browser mode is Open and the application reports the address opened;
    // otherwise the presenter shows it.
    m_browserOpened = m_browserMode == BrowserMode::Open && Application::shared().openURL(m_authorizationURL);
    if (!m_browserOpened && m_addressPresenter)
        m_addressPresenter(m_authorizationURL);
    return success();
}

void OAuth2SignInController::cancel()
{
    finish(nullptr, Error(kErrorDomain, kErrorCancelled, "The sign-in was cancelled"));
}

void OAuth2SignInController::handleRedirect(OAuth2LoopbackListener::Redirect redirect)
{
    // Once an exchange has started or the sign-in has ended, further redirects are dropped, so a
    // code is used at most once.
    if (m_finished || m_exchange)
        return;
    // The listener passes on only redirects with this sign-in's state; anything else is
    // not the provider's answer and must neither end the sign-in nor have its code used.
    if (redirect.state != m_state)
        return;
    // An error parameter, or a redirect with neither error nor code, ends the sign-in as denied,
    // naming the provider's error when there is one.
    if (!redirect.error.empty() || redirect.code.empty()) {
        const auto reason = redirect.error.empty() ? std::string("no authorization code") : redirect.error;
        finish(nullptr, Error(kErrorDomain, kErrorAuthorizationDenied, "The sign-in was not granted (" + reason + ")"));
        return;
    }
    exchangeCode(redirect.code);
}

void OAuth2SignInController::exchangeCode(const std::string& code)
{
    net::HttpRequest request("POST", m_configuration.provider.tokenURL);
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.headers.set("Accept", "application/json");
    // redirect_uri repeats the address sent with the authorization request, and code_verifier is
    // the secret whose S256 challenge went out with it.
    request.body = formEncoded({
        { "code", code },
        { "client_id", m_configuration.clientID },
        { "client_secret", m_configuration.clientSecret },
        { "redirect_uri", m_redirectURI },
        { "grant_type", "authorization_code" },
        { "code_verifier", m_pkce.verifier },
    });
    m_exchange = net::HttpFetcher::shared().fetch(std::move(request), weak_from_this(), [weakThis = weak_from_this()](Result<net::HttpResponse> response) {
        auto self = weakThis.lock();
        if (!self)
            return;
        if (!response) {
            self->finish(nullptr, response.error());
            return;
        }
        const auto& configuration = self->m_configuration;
        auto auth = std::make_shared<OAuth2Authentication>(configuration.provider, configuration.clientID, configuration.clientSecret);
        if (auto applied = auth->setKeysForResponse(response->body); !applied) {
            self->finish(nullptr, applied.error());
            return;
        }
        // The item name is set even when empty, so later refreshes are saved only when the
        // configuration named an item.
        auth->setKeychainItemName(configuration.keychainItemName);
        if (!configuration.keychainItemName.empty()) {
            // When saving fails, the granted tokens are revoked without waiting for the answer,
            // and the sign-in ends with the keychain's error.
            if (auto saved = saveParamsToKeychainForName(configuration.keychainItemName, *auth); !saved) {
                // Without a place to keep it the sign-in would not survive this process.
                revokeTokenForAuthentication(*auth);
                self->finish(nullptr, saved.error());
                return;
            }
        }
        self->finish(std::move(auth), std::nullopt);
    });
}

void OAuth2SignInController::finish(std::shared_ptr<OAuth2Authentication> auth, std::optional<Error> error)
{
    if (m_finished)
        return;
    m_finished = true;
    // Both sources of further events are shut down: the exchange is cancelled, and destroying the
    // listener stops its server and joins its thread.
    if (m_exchange)
        m_exchange->cancel();
    m_listener.reset();
    // The completion may drop the last reference to this controller.
    auto keepAlive = shared_from_this();
    // Moved out and cleared before the call, so a completion that calls cancel() finds m_finished
    // set and no completion left.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(*this, std::move(auth), std::move(error));
}

Result<std::shared_ptr<OAuth2Authentication>> OAuth2SignInController::authForInstalledApp(const std::string& keychainItemName,
    const OAuth2Provider& provider, const std::string& clientID, const std::string& clientSecret)
{
    auto auth = std::make_shared<OAuth2Authentication>(provider, clientID, clientSecret);
    auth->setKeychainItemName(keychainItemName);
    auto stored = Keychain::shared().passwordForItem(keychainItemName);
    if (!stored)
        return stored.error();
    // A missing item is not an error: the authorization comes back without tokens, and
    // canAuthorize() is false.
    if (*stored) {
        if (auto applied = auth->setKeysForPersistenceResponseString(**stored); !applied)
            return applied.error();
    }
    return auth;
}

Status OAuth2SignInController::saveParamsToKeychainForName(const std::string& keychainItemName, const OAuth2Authentication& auth)
{
    return Keychain::shared().setPasswordForItem(keychainItemName, auth.persistenceResponseString());
}

Status OAuth2SignInController::removeAuthFromKeychainForName(const std::string& keychainItemName)
{
    return Keychain::shared().removeItem(keychainItemName);
}

void OAuth2SignInController::revokeTokenForAuthentication(const OAuth2Authentication& auth, std::function<void(Status)> completion)
{
    const auto& token = auth.refreshToken().empty() ? auth.accessToken() : auth.refreshToken();
    if (token.empty() || auth.provider().revocationURL.empty()) {
        // With nothing to revoke or no revocation endpoint, the completion reports success at
        // once, before returning.
        if (completion)
            completion(success());
        return;
    }
    net::HttpRequest request("POST", auth.provider().revocationURL);
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = formEncoded({ { "token", token } });
    // Only a fetch that the fetcher reports as failed becomes an error; any other answer counts as
    // success.
    net::HttpFetcher::shared().fetch(std::move(request), [completion = std::move(completion)](Result<net::HttpResponse> response) {
        if (!completion)
            return;
        if (!response)
            completion(response.error());
        else
            completion(success());
    });
}

} // namespace platform::auth
