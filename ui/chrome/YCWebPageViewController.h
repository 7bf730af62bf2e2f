#pragma once

#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kinora {

// A web page inside the application (the FAQ, another application's page). Its web view
// loads the page and asks this screen before every navigation: the page it was given
// loads (with its redirects); a link away from it goes to the desktop's browser when it
// is a web address and nowhere otherwise. The page shows laid out by the web view's own
// page view, its pictures through the thumbnail queue. Main thread only.
class YCWebPageViewController : public YCAdsDisplayViewController,
                                public platform::web::WebViewDelegate,
                                public YCContentLoading {
public:
    // Loads a page from the network.
    void loadURL(const std::string& url);
    // Loads a local HTML file; a file that cannot be read shows nothing.
    void loadHTMLFile(const std::filesystem::path&);

    // Runs once each load has ended: true when the page loaded (a success status).
    void setLoadHandler(std::function<void(bool loaded)> handler) { m_loadHandler = std::move(handler); }

    const std::shared_ptr<platform::web::WebView>& webView();
    // The text of the page the screen shows (empty when none loaded).
    std::string displayedText() const;
    bool isLoadingContent() const override { return m_loading; }

    void loadView() override;

    bool shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest&, platform::web::WebViewNavigationType) override;
    void webViewDidFinishLoad(platform::web::WebView&) override;
    void didFailLoadWithError(platform::web::WebView&, const platform::Error&) override;

private:
    void loadEnded(bool loaded);
    bool pageLoaded() const;

    std::shared_ptr<platform::web::WebView> m_webView;
    std::function<void(bool)> m_loadHandler;
    // The page asked for is on its way; its own loads and redirects are let through.
    bool m_loading { false };
};

} // namespace kinora
