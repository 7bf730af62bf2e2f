#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaPlayerObserver.h"
#include "platform/media/VideoFrame.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

enum class PlayerStatus { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

// How a picture fills a view whose shape differs from the video's.
enum class VideoGravity { AspectFit, AspectFill };

// Load-state bits, as the movie player reports them.
enum LoadState : unsigned {
    LoadStateUnknown = 0,
    LoadStatePlayable = 1,
    LoadStatePlaythroughOK = 2,
    LoadStateStalled = 4,
};

class MediaPlayer;

// A periodic report of the playback position, delivered on the main run loop every
// `interval` while the player's rate is not 0. Dropping the handle ends it.
class PeriodicTimeObservation {
public:
    PeriodicTimeObservation() = default;
    PeriodicTimeObservation(std::weak_ptr<MediaPlayer>, Clock::Duration interval, std::function<void(double)> report);

    bool isActive() const { return m_timer.isValid(); }
    void cancel() { m_timer.invalidate(); }

private:
    Timer m_timer;
};

// One player of one media item at a time. Every method is called on the main thread and
// every report reaches the observers on the main run loop. Times are seconds; a time the
// media does not know yet reads as -1.0.
class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    virtual ~MediaPlayer() = default;

    // Replaces the current item with the media at `url` (a file:// or http(s):// address),
    // or leaves the player without an item. The status goes back to Unknown and reports
    // ReadyToPlay or Failed once the media is opened. The rate is not changed.
    virtual void replaceCurrentItem(const std::optional<std::string>& url) = 0;
    virtual std::optional<std::string> currentItemUrl() const = 0;

    virtual PlayerStatus status() const = 0;
    // The failure behind status Failed or the last item end, if any.
    virtual std::optional<Error> error() const = 0;
    virtual unsigned loadState() const = 0;

    // 0 is paused, 1 normal playing; other values scan (negative: backwards).
    virtual float rate() const = 0;
    virtual void setRate(float) = 0;
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }

    virtual double currentTime() const = 0;
    virtual double duration() const = 0;
    virtual void seek(double seconds) = 0;
    // How far the media is loaded ahead: playing up to this time needs no more data
    // (-1.0 unknown; a local file reads as its duration).
    virtual double bufferedTime() const { return -1.0; }

    // 0 to 1.
    virtual float volume() const = 0;
    virtual void setVolume(float) = 0;

    // The newest decoded picture, or none (no video, nothing decoded yet, or a player that
    // draws nothing). Video views ask for it after playerHasNewFrame.
    virtual std::shared_ptr<const VideoFrame> currentFrame() const { return nullptr; }
    // The size, in pixels, a view wants frames at; 0 × 0 when no view shows them (the
    // player then draws none). Players that scale ignore it.
    virtual void setVideoOutputSize(int /*width*/, int /*height*/) {}
    // Whether pictures are decoded at all (off for sound-only playback).
    virtual void setVideoEnabled(bool) {}

    // Observers are held weakly; a dead one is skipped and pruned.
    void addObserver(std::weak_ptr<MediaPlayerObserver>);
    void removeObserver(const MediaPlayerObserver*);

    PeriodicTimeObservation addPeriodicTimeObserver(Clock::Duration interval, std::function<void(double)> report);

protected:
    // Backends call these on the main thread when the state changes.
    void notifyStatus(PlayerStatus);
    void notifyRate(float);
    void notifyLoadState(unsigned);
    void notifyItemDidFinish(const std::optional<Error>&);
    void notifyNewFrame();
    void notifySeek(double seconds);

private:
    template <typename Call> void forEachObserver(Call&&);
    std::vector<std::weak_ptr<MediaPlayerObserver>> m_observers;
};

} // namespace platform::media
