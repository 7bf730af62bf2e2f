#pragma once

#include "platform/foundation/Notification.h"
#include "platform/web/WebMediaItem.h"

#include <utility>

namespace platform::web {

class WebView;

// Posted by a WebView on NotificationCenter::defaultCenter(), on the main thread, once for
// each piece of media its page offers, in document order, as its inline player has the
// media (the address resolved and the duration probed). Only while the view allows inline
// playback and playback without a user action; loading "about:blank" (or another page)
// ends it. The notification's object is a `const WebMediaPlayer*` (read it with
// WebMediaPlayer::fromNotification); userInfo is empty. Whoever else posts this name must
// pass a WebMediaPlayer (or nullptr) as object.
inline constexpr const char* kWebMediaTypeAvailableNotification = "UIMoviePlayerControllerTypeAvailableNotification";

// The object of kWebMediaTypeAvailableNotification: a web view's inline player as it has
// its media. It lives only while the notification is delivered: an observer copies the
// item (and compares webView() with its own view) instead of keeping the pointer.
//
//     auto token = NotificationCenter::defaultCenter().addObserver(kWebMediaTypeAvailableNotification,
//         [](const Notification& note) {
//             const auto* player = WebMediaPlayer::fromNotification(note);
//             if (const auto* item = player ? player->item() : nullptr)
//                 use(item->url, item->duration); // duration in seconds
//         });
class WebMediaPlayer {
public:
    // A player with media; webView may be null (a test posting the notification itself).
    WebMediaPlayer(const WebView* webView, WebMediaItem item)
        : m_webView(webView)
        , m_item(std::move(item))
        , m_hasItem(true)
    {
    }
    // A player that has no item (item() answers nullptr).
    explicit WebMediaPlayer(const WebView* webView)
        : m_webView(webView)
    {
    }

    // The media, or nullptr when the player answers none.
    const WebMediaItem* item() const { return m_hasItem ? &m_item : nullptr; }
    // The web view that posted, for observers that watch one view only.
    const WebView* webView() const { return m_webView; }

    // The notification's object as a player (nullptr when it has none).
    static const WebMediaPlayer* fromNotification(const Notification& notification)
    {
        return static_cast<const WebMediaPlayer*>(notification.object);
    }

private:
    const WebView* m_webView { nullptr };
    WebMediaItem m_item;
    bool m_hasItem { false };
};

} // namespace platform::web
