#pragma once

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>

namespace platform::web {
class WebView;
}

namespace kinora {

// The second sign-in as a screen: a spinner over a hidden web view that walks the
// accounts page through to the mobile site; there it keeps the web session's cookies and
// closes. A page that fails to load closes it too.
class KNSecondaryLoginViewController : public platform::ui::ViewController, public platform::web::WebViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSecondaryLoginViewController";

    const std::shared_ptr<platform::web::WebView>& webView() const { return m_webView; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }
    // Whether the mobile site was reached and the cookies kept.
    bool succeeded() const { return m_succeeded; }

    bool shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest&, platform::web::WebViewNavigationType) override;
    void webViewDidStartLoad(platform::web::WebView&) override;
    void webViewDidFinishLoad(platform::web::WebView&) override;
    void didFailLoadWithError(platform::web::WebView&, const platform::Error&) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    void close();

    std::shared_ptr<platform::web::WebView> m_webView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
    bool m_succeeded { false };
};

} // namespace kinora
