/*
 * Runs the second sign-in step in a web view the user never sees, showing only a spinner while
 * pages load from the account pages' second sign-in address. KNAccountPages checks each
 * navigation, and the first one it does not allow counts as success: m_succeeded is set, the
 * account cookies are backed up and the screen closes. A load failure closes the screen without
 * setting m_succeeded. Both closings go through close, which defers the dismissal to the main run
 * loop.
 */
#include "ui/signin/KNSecondaryLoginViewController.h"

#include "core/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebView.h"
#include "service/KNAccountPages.h"
#include "service/YCAccountCookies.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void KNSecondaryLoginViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(YCPalette::whiteColor());
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    m_spinner->setAccessibilityIdentifier("SecondaryLoginSpinner");
    // Hides itself when stopped, so the load callbacks only need to start and stop it.
    m_spinner->setHidesWhenStopped(true);
    view()->addSubview(m_spinner);
}

void KNSecondaryLoginViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(localized("Sign_in"));
    m_webView = std::make_shared<platform::web::WebView>();
    // Hidden and not added to the view here, so only the spinner shows.
    m_webView->setHidden(true);
    m_webView->setDelegate(std::static_pointer_cast<KNSecondaryLoginViewController>(shared_from_this()));
    m_webView->loadRequest(platform::net::HttpRequest::get(KNAccountPages::secondSignInURL()));
}

void KNSecondaryLoginViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    // Recentered on every layout so the spinner follows size changes.
    m_spinner->setCenter({ b.width() / 2, b.height() / 2 });
}

unsigned KNSecondaryLoginViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskPortrait;
}

bool KNSecondaryLoginViewController::shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest& request,
    platform::web::WebViewNavigationType)
{
    // Allowed navigations load normally; any other is taken as the end of sign-in.
    if (KNAccountPages::secondSignInNavigation(request.url) == KNAccountPages::Navigation::Allow)
        return true;
    m_succeeded = true;
    m_spinner->stopAnimating();
    YCAccountCookies::backupCookies();
    close();
    // Returning false keeps the web view from loading the page that ended sign-in.
    return false;
}

void KNSecondaryLoginViewController::webViewDidStartLoad(platform::web::WebView&)
{
    m_spinner->startAnimating();
}

void KNSecondaryLoginViewController::webViewDidFinishLoad(platform::web::WebView&)
{
    m_spinner->stopAnimating();
}

void KNSecondaryLoginViewController::didFailLoadWithError(platform::web::WebView&, const platform::Error&)
{
    m_spinner->stopAnimating();
    // A failed load ends the flow with m_succeeded left as it was.
    close();
}

void KNSecondaryLoginViewController::close()
{
    // The web view is in the middle of calling us: the dismissal comes after it returns.
    std::weak_ptr<ViewController> weak = shared_from_this();
    platform::RunLoop::main().post([weak] {
        // If the screen has gone by the time the posted task runs, nothing is dismissed.
        auto screen = weak.lock();
        if (!screen)
            return;
        // Dismisses from whoever presented the navigation controller, or this screen if it has
        // none.
        auto owner = screen->navigationController() ? std::static_pointer_cast<ViewController>(screen->navigationController()) : screen;
        if (auto presenting = owner->presentingViewController())
            presenting->dismissViewControllerAnimated(true);
    });
}

} // namespace kinora
