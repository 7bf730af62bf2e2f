#pragma once

#include "platform/media/DurationProbe.h"
#include "platform/web/PageMedia.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::web {

class WebView;

// A web view's inline player: takes a page's media elements in document order, opens
// each one's addresses in turn until one reports a duration, and posts
// kWebMediaTypeAvailableNotification for it (WebMediaPlayer.h). One element is opened at
// a time, so the posts keep the page's order. Owned by its WebView (which outlives it);
// main thread only.
class InlineMediaPlayer : public std::enable_shared_from_this<InlineMediaPlayer> {
public:
    // Opens url and reports its duration in seconds (or a negative number) on the main
    // run loop, until the handle it returns cancels it; platform::media::probeDuration
    // unless a test installs another.
    using DurationProbeStarter = std::function<media::DurationProbe(const std::string& url, std::function<void(double)>)>;

    explicit InlineMediaPlayer(const WebView& owner);
    // The probe under way, if any, is cancelled with the view.
    ~InlineMediaPlayer();

    // The media of a newly loaded page; forgets the previous page's.
    void setPage(std::vector<PageMediaElement>);
    // Forgets the page's media and cancels the probe under way.
    void clear();
    // Starts or goes on while allowed; when not allowed, the probe under way is cancelled
    // and its element opened again once allowed.
    void setAllowed(bool);

    bool isOpeningForTesting() const { return m_opening; }
    static void setDurationProbeForTesting(DurationProbeStarter);

private:
    void openNext();
    void opened(std::uint64_t generation, double duration);

    const WebView& m_owner;
    std::vector<PageMediaElement> m_elements;
    std::size_t m_element { 0 };
    std::size_t m_candidate { 0 };
    std::uint64_t m_generation { 0 };
    bool m_allowed { false };
    bool m_opening { false };
    media::DurationProbe m_probe; // the element under way
};

} // namespace platform::web
