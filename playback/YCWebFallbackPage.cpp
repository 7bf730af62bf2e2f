/*
 * Shows the fallback web view only while a page loads in it, and hides it again once stop() blanks
 * it.
 */
#include "playback/YCWebFallbackPage.h"

namespace kinora {

YCWebFallbackPage::YCWebFallbackPage()
    : m_webView(std::make_shared<platform::web::WebView>())
{
    m_webView->setHidden(true);
}

void YCWebFallbackPage::load(const std::string& url)
{
    m_webView->setHidden(false);
    m_webView->setAllowsInlineMediaPlayback(true);
    m_webView->setMediaPlaybackRequiresUserAction(false);
    m_webView->loadRequest(platform::net::HttpRequest::get(url));
}

void YCWebFallbackPage::stop()
{
    // Loading a blank page before hiding replaces the watch page, so its media goes with it.
    m_webView->loadRequest(platform::net::HttpRequest::get("about:blank"));
    m_webView->setHidden(true);
}

} // namespace kinora
