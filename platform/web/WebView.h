#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpFetch.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/web/InlineMediaPlayer.h"
#include "platform/web/WebViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::web {

// A web view without a screen: it loads a page over HTTP with the shared cookie storage
// (so the cookies the pages set are kept as a browser would keep them), follows
// redirects itself and asks its delegate before every navigation. It runs no scripts
// and draws nothing; what it offers is the page's address, status and text.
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
    // Shows a page given as text, as if it had been loaded from baseURL (a file:// address
    // of a local page, or empty for "about:blank"). The delegate is asked first, as for
    // any load; start and finish arrive after this call.
    void loadHTMLString(std::string html, std::string baseURL);
    void stopLoading();
    bool isLoading() const { return static_cast<bool>(m_fetch); }

    // The address of the page shown (or being loaded), the last page's status and text.
    const std::string& currentURL() const { return m_currentURL; }
    long statusCode() const { return m_response.status; }
    const std::string& pageText() const { return m_response.body; }

    // location resolved against base (an absolute address is kept as it is); empty
    // when it cannot be resolved.
    static std::string resolveURL(const std::string& base, const std::string& location);

private:
    void navigate(net::HttpRequest, WebViewNavigationType, int redirects);
    void received(Result<net::HttpResponse>, int redirects);
    // Shows a page without a request; start and finish are posted to the run loop.
    void showWithoutRequest(std::string url, net::HttpResponse);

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
