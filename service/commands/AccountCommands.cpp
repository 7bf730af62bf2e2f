/*
 * Registers the commands that work with the shared session (signing in through a browser, signing
 * out, printing search suggestions) and then the feed commands. Each command starts an
 * asynchronous operation and runs the main run loop with account::waitFor until a flag or the
 * service's state shows an answer, so output is written only after it arrives. Options are bound
 * to shared_ptr values captured by the command lambdas, so the parsed values outlive the
 * registration functions.
 */
#include "service/commands/AccountCommands.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/auth/Keychain.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/WebView.h"
#include "service/KNOAuthCredentials.h"
#include "service/YCAccountCookies.h"
#include "service/YCSearchSuggestionService.h"
#include "service/YCYouTubeSessionService.h"
#include "service/commands/AccountCommandSupport.h"
#include "service/commands/AccountFeedNames.h"
#include "service/commands/AccountFeedCommands.h"

#include <memory>
#include <ostream>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;

void registerSignIn(platform::cli::CommandRegistry& registry)
{
    // The flag is bound after the command is created, so the parser writes into this shared value
    // and the lambda reads it only when the command runs.
    auto noBrowser = std::make_shared<bool>(false);
    auto* signin = registry.addCommand("signin", "Sign in to an account in the browser", [noBrowser](CommandContext& context) {
        auto session = YCYouTubeSessionService::sharedService();
        using Mode = platform::auth::OAuth2SignInController::BrowserMode;
        // With --no-browser the controller never opens a browser, and this presenter prints the
        // address to the command's output instead.
        session->setSignInOptions(*noBrowser ? Mode::Never : Mode::Open, [&context](const std::string& url) {
            context.out() << "Open this address in a browser to sign in:\n  " << url << '\n' << std::flush;
        });
        session->signIn(nullptr);
        // The presenter refers to this command's output; later sign-ins must not use it.
        session->setSignInOptions(Mode::Open, {});
        const auto controller = session->signInController();
        // The user gets up to kBrowserTimeout, five minutes, to finish in the browser; on time-out
        // the unfinished sign-in is cancelled before the command fails.
        if (!account::waitFor([&] { return controller->isFinished(); }, account::kBrowserTimeout)) {
            controller->cancel();
            return context.fail("the sign-in timed out");
        }
        if (const auto& error = session->lastSignInError())
            return context.fail(error->localizedDescription());

        // The profile and the web session follow the authorization.
        account::waitFor([&] {
            const auto& webView = session->secondLoginWebView();
            return !session->loadingProfile() && (!webView || !webView->isLoading());
        }, account::kServiceTimeout);
        // The wait above has its result ignored; whatever state it ended in, this check alone
        // decides whether the sign-in counts.
        if (!session->isSignedIn())
            return context.fail("the account could not be signed in; please sign in again");
        // userNameOfProfile gives an empty name for a missing profile, which JSON emits as a null
        // userID and text mode leaves out of the message.
        const auto name = userNameOfProfile(session->profile());
        if (context.json()) {
            context.emit({ { "signedIn", true }, { "userID", name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name) } });
        } else {
            context.out() << "Signed in" << (name.empty() ? std::string() : " as " + platform::cli::terminalSafe(name)) << ".\n";
            context.out() << "The sign-in is kept in " << platform::auth::Keychain::shared().describeItem(KNOAuthCredentials::kKeychainItemName) << ".\n";
        }
        return kSuccess;
    });
    signin->add_flag("--no-browser", *noBrowser, "Print the sign-in address instead of opening a browser");
}

void registerSignOut(platform::cli::CommandRegistry& registry)
{
    registry.addCommand("signout", "Sign out of the account", [](CommandContext& context) {
        auto session = YCYouTubeSessionService::sharedService();
        // Read before signOut so the message reports the state the command started in.
        const bool wasSignedIn = session->isSignedIn();
        bool revoked = false;
        session->signOut([&revoked] { revoked = true; });
        // The revocation gets up to kServiceTimeout; the wait's result is ignored, so the command
        // reports success even when the callback never came.
        account::waitFor([&] { return revoked; }, account::kServiceTimeout);
        if (context.json())
            context.emit({ { "signedOut", true }, { "wasSignedIn", wasSignedIn } });
        else
            context.out() << (wasSignedIn ? "Signed out.\n" : "Nobody was signed in.\n");
        return kSuccess;
    });
}

class SuggestionCollector final : public KNSearchSuggestionServiceDelegate {
public:
    void didReceiveSuggestions(const std::vector<std::string>& suggestions) override { received = suggestions; }
    // Stays unset until the service calls back; an empty vector is a readable answer with no
    // suggestions.
    std::optional<std::vector<std::string>> received;
};

void registerSuggest(platform::cli::CommandRegistry& registry)
{
    auto text = std::make_shared<std::string>();
    auto* suggest = registry.addCommand("suggest", "Print the search suggestions for a text", [text](CommandContext& context) {
        auto collector = std::make_shared<SuggestionCollector>();
        YCSearchSuggestionService service(collector);
        service.loadSuggestionSearch(*text);
        // The wait also ends when no fetch is left in flight, which covers a fetch that finished
        // without calling the collector.
        account::waitFor([&] { return collector->received.has_value() || YCSearchSuggestionService::fetchesInFlight() == 0; },
            account::kServiceTimeout);
        // The answer is posted before the fetch counts as done.
        platform::RunLoop::main().runUntilIdle();
        // Still unset here means the fetch ended, or the wait timed out, without any answer
        // reaching the collector.
        if (!collector->received)
            return context.fail("the suggestion service gave no readable answer");
        if (context.json()) {
            context.emit({ { "suggestions", *collector->received } });
        } else {
            for (const auto& suggestion : *collector->received)
                context.out() << platform::cli::terminalSafe(suggestion) << '\n';
        }
        return kSuccess;
    });
    suggest->add_option("TEXT", *text, "The text typed so far")->required();
}

} // namespace

// Besides registering commands, this sets process-wide state: the feed account session and the
// hidden-value check for the cookies preference.
void registerAccountCommands(platform::cli::CommandRegistry& registry)
{
    // Feed commands run with the account when one is signed in.
    YCYouTubeSessionService::installFeedAccountSession();
    // The web session's cookies are kept with the sign-in; `settings` only says whether.
    Preferences::setHiddenValueCheck(keys::kCookies, [] { return YCAccountCookies::hasStoredCookies(); });
    addAccountFeedNames();
    registerSignIn(registry);
    registerSignOut(registry);
    registerSuggest(registry);
    registerAccountFeedCommands(registry);
}

} // namespace kinora
