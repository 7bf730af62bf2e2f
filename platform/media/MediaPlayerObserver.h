#pragma once

#include "platform/foundation/Error.h"

#include <optional>

namespace platform::media {

class MediaPlayer;
enum class PlayerStatus;

// What a player tells those who watch it, on the main thread. Every callback is optional.
class MediaPlayerObserver {
public:
    virtual ~MediaPlayerObserver() = default;
    virtual void playerStatusDidChange(MediaPlayer&, PlayerStatus) {}
    virtual void playerRateDidChange(MediaPlayer&, float /*rate*/) {}
    virtual void playerLoadStateDidChange(MediaPlayer&, unsigned /*loadState*/) {}
    // The current item played to its end (no error) or stopped on a failure.
    virtual void playerItemDidFinish(MediaPlayer&, const std::optional<Error>&) {}
    virtual void playerHasNewFrame(MediaPlayer&) {}
    // A seek was asked for (not the steps of scanning); seconds is where to.
    virtual void playerDidSeek(MediaPlayer&, double /*seconds*/) {}
};

} // namespace platform::media
