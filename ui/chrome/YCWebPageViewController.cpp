/*
 * Shows a page in a lazily made web view inside the ad screen's container. loadURL or loadHTMLFile
 * raises the loading flag, which lets the page's own loads through the navigation check until the
 * load finishes or fails; either end reports to the load handler.
 */
#include "ui/chrome/YCWebPageViewController.h"

#include "core/YCApplication.h"
#include "platform/foundation/Log.h"
#include "platform/web/PageText.h"
#include "platform/web/WebPageView.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZWebImageLoader.h"

namespace kinora {

using namespace platform::ui;

namespace {

bool isWebPageAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

const std::shared_ptr<platform::web::WebView>& YCWebPageViewController::webView()
{
    // Made on first use with this screen as its delegate, so the screen must already be owned by a
    // shared_ptr.
    if (!m_webView) {
        m_webView = std::make_shared<platform::web::WebView>();
        m_webView->setDelegate(std::dynamic_pointer_cast<platform::web::WebViewDelegate>(shared_from_this()));
        m_webView->setImageLoader(std::make_shared<YZWebImageLoader>());
    }
    return m_webView;
}

void YCWebPageViewController::loadURL(const std::string& url)
{
    // Set before the request starts so that shouldStartLoadWithRequest lets it through.
    m_loading = true;
    webView()->loadRequest(platform::net::HttpRequest::get(url));
}

void YCWebPageViewController::loadHTMLFile(const std::filesystem::path& file)
{
    m_loading = true;
    webView()->loadFile(file);
}

bool YCWebPageViewController::pageLoaded() const
{
    // Only a 2xx status counts: a page that finished with 404 reports not loaded and shows no
    // text.
    return m_webView && m_webView->statusCode() >= 200 && m_webView->statusCode() < 300;
}

std::string YCWebPageViewController::displayedText() const
{
    return pageLoaded() ? platform::web::pageText(m_webView->pageText()) : std::string();
}

void YCWebPageViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    const auto page = webView()->view();
    page->setFrame(container()->bounds());
    page->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    page->setAccessibilityIdentifier("webpage.page");
    container()->addSubview(page);
}

bool YCWebPageViewController::shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest& request, platform::web::WebViewNavigationType type)
{
    // After the load has ended, every navigation, a link tap included, is refused here.
    if (m_loading && type == platform::web::WebViewNavigationType::Other)
        return true;
    // Away from the page: only web addresses leave, to the desktop's browser.
    if (isWebPageAddress(request.url))
        YCApplication::shared().openURL(request.url);
    return false;
}

void YCWebPageViewController::webViewDidFinishLoad(platform::web::WebView& webView)
{
    m_loading = false;
    // A screen reader names the page by its title.
    webView.view()->setAccessibilityLabel(webView.pageTitle());
    loadEnded(pageLoaded());
}

void YCWebPageViewController::didFailLoadWithError(platform::web::WebView&, const platform::Error& error)
{
    m_loading = false;
    platform::logLine("A page did not load: " + error.localizedDescription());
    loadEnded(false);
}

void YCWebPageViewController::loadEnded(bool loaded)
{
    if (m_loadHandler) {
        // The handler is copied before it runs, so it may replace or clear itself through
        // setLoadHandler without destroying the function being executed.
        const auto handler = m_loadHandler;
        handler(loaded);
    }
}

} // namespace kinora
