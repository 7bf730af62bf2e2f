#pragma once

namespace platform::ui {

class MoviePlayerView;

// What a movie player view asks of its owner, on the main thread. Every call is optional.
class MoviePlayerViewDelegate {
public:
    virtual ~MoviePlayerViewDelegate() = default;
    // The controls appeared or went; what lies over the picture follows them.
    virtual void moviePlayerViewControlsDidChangeVisibility(MoviePlayerView&, bool /*visible*/) {}
    // The full-screen button: the owner decides what full screen is.
    virtual void moviePlayerViewDidTapFullscreen(MoviePlayerView&) {}
    // Retry after a failure. Returns whether the owner took it; otherwise the view opens
    // the same address again where it stopped.
    virtual bool moviePlayerViewDidTapRetry(MoviePlayerView&) { return false; }
};

} // namespace platform::ui
