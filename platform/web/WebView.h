#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpFetch.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/web/InlineMediaPlayer.h"
#include "platform/web/WebImageLoader.h"
#include "platform/web/WebViewDelegate.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform::web {

class WebPageView;

// A web view: it loads a page over HTTP with the shared cookie storage (so the cookies
// the pages set are kept as a browser would keep them), follows redirects itself and asks
// its delegate before every navigation. It runs no scripts. It offers the page's address,
// status and text, and, for a screen that shows the page, view(): the page laid out and
// drawn (WebPageView). A tap on a link there asks the delegate (LinkClicked) before the
// view goes anywhere; links to "javascript:", "file:", "data:" and "about:" addresses are
// refused without asking; a link the delegate allows to an address other than http(s)
// is left to the delegate; one to a fragment of the page shown scrolls to it.
//
// Its inline player: once a page has loaded, and while the view allows inline playback
// and playback without a user action, it takes the media the page would play (each
// <video> element's src, else its <source> children, resolved against the page's
// address, in document order), opens each in turn to learn its duration and posts
// kWebMediaTypeAvailableNotification (WebMediaPlayer.h) for each one that opens. Loading
// another page (such as "about:blank") or destroying the view ends it.
//
// Create with std::make_shared; main thread only. Destroying it stops its load.
class WebView : public std::enable_shared_from_this<WebView> {
public:
    static constexpr int kMaximumRedirects = 20;

    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    std::weak_ptr<WebViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // Media plays inline (default false: the page's media is left alone).
    bool allowsInlineMediaPlayback() const { return m_allowsInlineMediaPlayback; }
    void setAllowsInlineMediaPlayback(bool);
    // Media waits for a user action (default true: the page's media is left alone).
    bool mediaPlaybackRequiresUserAction() const { return m_mediaPlaybackRequiresUserAction; }
    void setMediaPlaybackRequiresUserAction(bool);

    // Starts loading (stopping a load in progress and the previous page's media).
    // "about:blank" empties the view without a request.
    void loadRequest(net::HttpRequest);
    // Shows markup as the page at baseURL (its links and pictures resolve against it).
    // The delegate is asked with baseURL (or "about:blank") as for any load; the start
    // and finish arrive after this call, as a loaded page's would.
    void loadHTMLString(std::string markup, std::string baseURL);
    // Shows a local page (the application's resources) with its "file://" address as
    // base; pictures beside it show, its links to files do not open. A file that cannot
    // be read fails the load (didFailLoadWithError, after this call).
    void loadFile(const std::filesystem::path&);
    void stopLoading();
    bool isLoading() const { return static_cast<bool>(m_fetch); }

    // The address of the page shown (or being loaded), the last page's status and text.
    const std::string& currentURL() const { return m_currentURL; }
    long statusCode() const { return m_response.status; }
    const std::string& pageText() const { return m_response.body; }

    // The view that shows the page, made on first use; it shows whatever the web view
    // loads from then on.
    std::shared_ptr<WebPageView> view();
    // Where the page's pictures come from (none by default: a page shows without them).
    void setImageLoader(std::shared_ptr<WebImageLoader>);
    // The page's <title>, once it is shown.
    std::string pageTitle() const;
    // Follows a link as a tap on it would (see above); the page view calls this.
    void followLink(const std::string& url);
    // Whether a link to this address is refused outright.
    static bool isRefusedLinkAddress(const std::string& url);

    // location resolved against base (an absolute address is kept as it is); empty
    // when it cannot be resolved.
    static std::string resolveURL(const std::string& base, const std::string& location);

private:
    void navigate(net::HttpRequest, WebViewNavigationType, int redirects, bool delegateAsked = false);
    void received(Result<net::HttpResponse>, int redirects);
    // Start and finish of a load that needs no request, after this call.
    void announceLocalLoad(std::optional<Error> failure = std::nullopt);
    void showPage(std::string markup, std::string baseURL);

    std::shared_ptr<WebPageView> m_pageView;
    std::shared_ptr<WebImageLoader> m_imageLoader;
    std::string m_pageMarkup;
    std::string m_pageBase;

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<net::HttpFetch> m_fetch;
    net::HttpResponse m_response;
    std::string m_currentURL;
    bool m_hidden { false };
    void updateMediaPlayback();

    std::shared_ptr<InlineMediaPlayer> m_inlinePlayer;
    std::uint64_t m_loadGeneration { 0 };
    bool m_allowsInlineMediaPlayback { false };
    bool m_mediaPlaybackRequiresUserAction { true };
};

} // namespace platform::web
