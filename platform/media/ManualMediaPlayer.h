#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaPlayer.h"

#include <memory>

namespace platform::media {

class ManualMediaCatalog;

// A player without media: time passes only as the main run loop's clock moves, so tests
// drive playback deterministically. An item opens on the next turn of the main run loop
// (status ReadyToPlay, or Failed as its catalog says); while ready the position moves by
// rate times the elapsed time, and reaching the end (or the start, backwards) stops the
// rate at 0 and, at the end, reports the item finished.
class ManualMediaPlayer final : public MediaPlayer {
public:
    explicit ManualMediaPlayer(std::shared_ptr<const ManualMediaCatalog>);
    ~ManualMediaPlayer() override;

    void replaceCurrentItem(const std::optional<std::string>& url) override;
    std::optional<std::string> currentItemUrl() const override { return m_url; }
    PlayerStatus status() const override { return m_status; }
    std::optional<Error> error() const override { return m_error; }
    unsigned loadState() const override { return m_loadState; }
    float rate() const override { return m_rate; }
    void setRate(float) override;
    double currentTime() const override;
    double duration() const override { return m_duration; }
    void seek(double seconds) override;
    double bufferedTime() const override { return m_bufferedTime.value_or(m_duration); }
    float volume() const override { return m_volume; }
    void setVolume(float) override;
    void setVideoEnabled(bool enabled) override { m_videoEnabled = enabled; }
    std::shared_ptr<const VideoFrame> currentFrame() const override { return m_videoEnabled ? m_frame : nullptr; }

    bool videoEnabled() const { return m_videoEnabled; }
    // Stops playback of the current item on a failure, as a broken file or a lost
    // connection would: the rate goes to 0 and the item is reported finished with it.
    void failPlayback(Error);
    // How many seeks were asked for, for tests that check a seek did (not) happen.
    int seekCount() const { return m_seekCount; }
    // What bufferedTime() says (by default the whole item is there).
    void setBufferedTime(std::optional<double> seconds) { m_bufferedTime = seconds; }

private:
    void open(std::uint64_t generation);
    void reanchor();
    void scheduleBoundary();
    void reachBoundary();
    bool advancing() const { return m_status == PlayerStatus::ReadyToPlay && m_rate != 0.0f; }

    std::shared_ptr<const ManualMediaCatalog> m_catalog;
    std::optional<std::string> m_url;
    PlayerStatus m_status { PlayerStatus::Unknown };
    std::optional<Error> m_error;
    unsigned m_loadState { LoadStateUnknown };
    float m_rate { 0.0f };
    float m_volume { 1.0f };
    bool m_videoEnabled { true };
    double m_duration { -1.0 };
    // The position at m_anchor; currentTime() extrapolates from it at the rate.
    double m_anchorPosition { 0.0 };
    Clock::TimePoint m_anchor {};
    Timer m_boundary;
    // Bumped on every item change so a pending open of an older item does nothing.
    std::uint64_t m_generation { 0 };
    int m_seekCount { 0 };
    std::optional<double> m_bufferedTime;
    std::shared_ptr<const VideoFrame> m_frame;
    std::uint64_t m_frameSerial { 0 };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace platform::media
