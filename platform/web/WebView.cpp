#include "platform/web/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpFetcher.h"
#include "platform/web/PageMedia.h"

#include <curl/curl.h>

namespace platform::web {

namespace {

constexpr const char* kWebViewDomain = "WebView";
constexpr const char* kBlankPage = "about:blank";

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

WebView::WebView()
    : m_inlinePlayer(std::make_shared<InlineMediaPlayer>(*this))
{
}

WebView::~WebView()
{
    stopLoading();
    m_inlinePlayer->clear();
}

std::string WebView::resolveURL(const std::string& base, const std::string& location)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return {};
    if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
        return {};
    char* raw = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK)
        return {};
    std::unique_ptr<char, CurlStringDeleter> resolved(raw);
    return resolved.get();
}

void WebView::setAllowsInlineMediaPlayback(bool allows)
{
    m_allowsInlineMediaPlayback = allows;
    updateMediaPlayback();
}

void WebView::setMediaPlaybackRequiresUserAction(bool required)
{
    m_mediaPlaybackRequiresUserAction = required;
    updateMediaPlayback();
}

void WebView::updateMediaPlayback()
{
    m_inlinePlayer->setAllowed(m_allowsInlineMediaPlayback && !m_mediaPlaybackRequiresUserAction);
}

void WebView::loadRequest(net::HttpRequest request)
{
    stopLoading();
    m_inlinePlayer->clear();
    if (request.url != kBlankPage) {
        navigate(std::move(request), WebViewNavigationType::Other, 0);
        return;
    }
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other))
        return;
    // The empty page needs no request.
    showWithoutRequest(kBlankPage, {});
}

void WebView::loadHTMLString(std::string html, std::string baseURL)
{
    stopLoading();
    m_inlinePlayer->clear();
    if (baseURL.empty())
        baseURL = kBlankPage;
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, net::HttpRequest::get(baseURL), WebViewNavigationType::Other))
        return;
    net::HttpResponse page;
    page.status = 200;
    page.body = std::move(html);
    showWithoutRequest(std::move(baseURL), std::move(page));
}

void WebView::showWithoutRequest(std::string url, net::HttpResponse page)
{
    // Start and finish still arrive after the call that asked, as a loaded page's would,
    // unless another load begins first.
    m_currentURL = std::move(url);
    m_response = std::move(page);
    RunLoop::performOnMain([weakThis = weak_from_this(), generation = m_loadGeneration] {
        const auto self = weakThis.lock();
        if (!self || self->m_loadGeneration != generation)
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->webViewDidStartLoad(*self);
        if (self->m_loadGeneration != generation)
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->webViewDidFinishLoad(*self);
    });
}

void WebView::stopLoading()
{
    ++m_loadGeneration;
    if (m_fetch)
        m_fetch->cancel();
    m_fetch.reset();
}

void WebView::navigate(net::HttpRequest request, WebViewNavigationType type, int redirects)
{
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, request, type))
        return;
    m_currentURL = request.url;
    // The view follows redirects itself so that its delegate sees each of them.
    request.maxRedirects = 0;
    m_fetch = net::HttpFetcher::shared().fetch(std::move(request), weak_from_this(), [weakThis = weak_from_this(), redirects](Result<net::HttpResponse> response) {
        if (auto self = weakThis.lock())
            self->received(std::move(response), redirects);
    });
    if (redirects == 0) {
        if (auto delegate = m_delegate.lock())
            delegate->webViewDidStartLoad(*this);
    }
}

void WebView::received(Result<net::HttpResponse> response, int redirects)
{
    m_fetch.reset();
    auto delegate = m_delegate.lock();
    if (!response) {
        m_response = {};
        if (delegate)
            delegate->didFailLoadWithError(*this, response.error());
        return;
    }
    m_response = std::move(*response);
    if (isRedirect(m_response.status)) {
        const auto location = m_response.headers.get("Location");
        const auto next = location ? resolveURL(m_currentURL, *location) : std::string();
        if (next.empty() || redirects >= kMaximumRedirects) {
            if (delegate)
                delegate->didFailLoadWithError(*this, Error(kWebViewDomain, -1007, next.empty() ? "A redirect without a usable address" : "Too many redirects"));
            return;
        }
        navigate(net::HttpRequest::get(next), WebViewNavigationType::Other, redirects + 1);
        return;
    }
    // The page's media is known before the delegate hears of it; it is opened later, on
    // the run loop, so a delegate that loads another page meanwhile ends it unseen.
    m_inlinePlayer->setPage(findPageMedia(m_response.body, m_currentURL));
    if (delegate)
        delegate->webViewDidFinishLoad(*this);
}

} // namespace platform::web
