/*
 * Loads pages over HTTP through the shared fetcher, following each redirect itself so the delegate
 * is asked before every hop, and hands the chosen markup to a page view that is created only on
 * first request. A network load runs loadRequest or followLink, then navigate, then received,
 * which either navigates again for a redirect or stores the response, shows the page and reports
 * finish. Loads that need no request (about:blank, a markup string, a file) post their start and
 * finish through announceLocalLoad. stopLoading bumps m_loadGeneration and drops m_fetch, so a
 * newer load silences posted reports of an older one and isLoading tracks m_fetch. The last markup
 * and base are kept so a view created later shows the current page.
 */
#include "platform/web/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/FileURL.h"
#include "platform/net/HttpFetcher.h"
#include "platform/web/PageMedia.h"
#include "platform/web/WebMarkupFilter.h"
#include "platform/web/WebPageView.h"

#include <curl/curl.h>

#include <cctype>
#include <fstream>

namespace platform::web {

namespace {

// Error domain of failures reported here: -1100 for an unreadable file, -1007 for a redirect that
// cannot be followed.
constexpr const char* kWebViewDomain = "WebView";
// Compared exactly in loadRequest and stored as the current address of an empty page.
constexpr const char* kBlankPage = "about:blank";

// Lets unique_ptr free the curl URL handle on every early return of resolveURL.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Frees strings that curl allocated, after they are copied into a std::string.
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Only these statuses lead to another hop; 300 and 304 are shown as pages.
bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Takes the text before the first colon, lowercased and with whitespace dropped anywhere in it: "
// Java Script:x" gives "javascript"; an address with no colon gives an empty scheme.
std::string webAddressScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// With no '#', find returns npos and substr keeps the whole string.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// What a page view shows of a response: markup as it is, plain text as text, nothing
// of any other kind (a picture, a file to save).
std::string displayedMarkup(const net::HttpResponse& response)
{
    // A missing Content-Type counts as HTML. Lowercasing makes "Text/HTML; charset=utf-8" match,
    // and any type containing "html" is shown as markup.
    std::string type = response.headers.get("Content-Type").value_or("text/html");
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type.find("html") != std::string::npos)
        return response.body;
    if (type.rfind("text/", 0) == 0)
        return "<pre>" + WebMarkupFilter::escape(response.body) + "</pre>";
    // Any other type shows an empty page, while pageText still returns the raw body.
    return {};
}

} // namespace

WebView::WebView()
    : m_inlinePlayer(std::make_shared<InlineMediaPlayer>(*this))
{
}

// Bumping the generation and cancelling the fetch keeps no callback of the current load running
// into a dying view.
WebView::~WebView()
{
    stopLoading();
    m_inlinePlayer->clear();
}

std::string WebView::resolveURL(const std::string& base, const std::string& location)
{
    // A fragment alone names a place in the base page (curl would drop the base's last
    // path segment).
    if (!location.empty() && location[0] == '#' && !base.empty())
        return withoutFragment(base) + location;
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

// Playback is enabled only when inline play is allowed and no user action is required; the
// defaults (false, true) keep it off.
void WebView::updateMediaPlayback()
{
    m_inlinePlayer->setAllowed(m_allowsInlineMediaPlayback && !m_mediaPlaybackRequiresUserAction);
}

void WebView::loadRequest(net::HttpRequest request)
{
    stopLoading();
    m_inlinePlayer->clear();
    // Every other address is left to navigate, which asks the delegate itself; about:blank is
    // asked here.
    if (request.url != kBlankPage) {
        navigate(std::move(request), WebViewNavigationType::Other, 0);
        return;
    }
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other))
        return;
    // The empty page needs no request; its start and finish still arrive after this call,
    // as a loaded page's would, unless another load begins first.
    m_currentURL = kBlankPage;
    m_response = {};
    showPage({}, kBlankPage);
    announceLocalLoad();
}

// Both reports are posted to the run loop and skipped when the view is gone or another load has
// bumped the generation. The generation is checked again after the start report, since a delegate
// that starts another load from it bumps the generation and must not then see a finish for this
// one.
void WebView::announceLocalLoad(std::optional<Error> failure)
{
    RunLoop::performOnMain([weakThis = weak_from_this(), generation = m_loadGeneration, failure = std::move(failure)] {
        const auto self = weakThis.lock();
        if (!self || self->m_loadGeneration != generation)
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->webViewDidStartLoad(*self);
        if (self->m_loadGeneration != generation)
            return;
        if (auto delegate = self->m_delegate.lock()) {
            if (failure)
                delegate->didFailLoadWithError(*self, *failure);
            else
                delegate->webViewDidFinishLoad(*self);
        }
    });
}

void WebView::loadHTMLString(std::string markup, std::string baseURL)
{
    stopLoading();
    m_inlinePlayer->clear();
    // An empty base is announced to the delegate and stored as about:blank, but the page view is
    // given the base as passed.
    const auto request = net::HttpRequest::get(baseURL.empty() ? kBlankPage : baseURL);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::Other))
        return;
    m_currentURL = request.url;
    // A page given as text is there, as a loaded page that answered 200 is.
    m_response = {};
    // Status 200 and the markup as body make statusCode and pageText report the page as for a
    // loaded one.
    m_response.status = 200;
    m_response.body = markup;
    m_inlinePlayer->setPage(findPageMedia(markup, m_currentURL));
    showPage(std::move(markup), std::move(baseURL));
    announceLocalLoad();
}

// The path is made absolute first so the file address given as base is complete. Failure to make
// it absolute, to open it, or finding a directory ends any load and posts a -1100 failure after a
// start report.
void WebView::loadFile(const std::filesystem::path& file)
{
    std::error_code error;
    const auto path = std::filesystem::absolute(file, error);
    std::ifstream stream(path, std::ios::binary);
    if (error || !stream || std::filesystem::is_directory(path, error)) {
        stopLoading();
        m_inlinePlayer->clear();
        announceLocalLoad(Error(kWebViewDomain, -1100, "The page " + file.string() + " cannot be read"));
        return;
    }
    // No more than a page view reads (a device file would never end).
    std::string markup(WebMarkupFilter::Limits {}.maxBytes, '\0');
    stream.read(markup.data(), static_cast<std::streamsize>(markup.size()));
    markup.resize(static_cast<std::size_t>(stream.gcount()));
    loadHTMLString(std::move(markup), net::fileURLOfPath(path));
}

// The view's link handler holds only a weak pointer, so the view never keeps this object alive;
// setContent with the stored markup shows a page that loaded before the view existed.
std::shared_ptr<WebPageView> WebView::view()
{
    if (!m_pageView) {
        m_pageView = std::make_shared<WebPageView>();
        m_pageView->setImageLoader(m_imageLoader);
        m_pageView->setLinkHandler([weakThis = weak_from_this()](const std::string& url) {
            if (auto self = weakThis.lock())
                self->followLink(url);
        });
        m_pageView->setContent(m_pageMarkup, m_pageBase);
    }
    return m_pageView;
}

void WebView::setImageLoader(std::shared_ptr<WebImageLoader> loader)
{
    m_imageLoader = std::move(loader);
    if (m_pageView)
        m_pageView->setImageLoader(m_imageLoader);
}

std::string WebView::pageTitle() const { return m_pageView ? m_pageView->pageTitle() : std::string(); }

// The markup is stored even without a view so a later view() can show it.
void WebView::showPage(std::string markup, std::string baseURL)
{
    m_pageMarkup = std::move(markup);
    m_pageBase = std::move(baseURL);
    if (m_pageView)
        m_pageView->setContent(m_pageMarkup, m_pageBase);
}

// Links with these schemes are dropped before the delegate is asked.
bool WebView::isRefusedLinkAddress(const std::string& url)
{
    const std::string scheme = webAddressScheme(url);
    return scheme == "javascript" || scheme == "vbscript" || scheme == "file" || scheme == "data" || scheme == "about" || scheme == "blob";
}

void WebView::followLink(const std::string& url)
{
    if (url.empty() || isRefusedLinkAddress(url))
        return;
    const auto request = net::HttpRequest::get(url);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, request, WebViewNavigationType::LinkClicked))
        return;
    const std::string scheme = webAddressScheme(url);
    if (scheme != "http" && scheme != "https")
        return;
    if (const auto hash = url.find('#'); hash != std::string::npos && withoutFragment(url) == withoutFragment(m_currentURL) && !isLoading()) {
        if (m_pageView)
            m_pageView->scrollToFragment(url.substr(hash + 1));
        return;
    }
    stopLoading();
    m_inlinePlayer->clear();
    navigate(request, WebViewNavigationType::LinkClicked, 0, true);
}

void WebView::stopLoading()
{
    ++m_loadGeneration;
    if (m_fetch)
        m_fetch->cancel();
    m_fetch.reset();
}

// A refused load leaves the current address unchanged. Setting maxRedirects to 0 makes each 3xx
// reach received; start is reported only for the first hop.
void WebView::navigate(net::HttpRequest request, WebViewNavigationType type, int redirects, bool delegateAsked)
{
    if (auto delegate = m_delegate.lock(); !delegateAsked && delegate && !delegate->shouldStartLoadWithRequest(*this, request, type))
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

// m_fetch is reset first so isLoading is false during the delegate's callbacks. Each redirect
// becomes a new GET resolved against the current address, asked of the delegate as Other. With
// kMaximumRedirects of 20, hops 1 to 20 are followed and a redirect arriving at count 20 fails
// with -1007, as does one without a resolvable Location.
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
    // The view gets markup chosen by content type, while m_response keeps the raw body for
    // pageText.
    showPage(displayedMarkup(m_response), m_currentURL);
    if (delegate)
        delegate->webViewDidFinishLoad(*this);
}

} // namespace platform::web
