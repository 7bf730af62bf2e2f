#pragma once

#include "platform/media/MediaPlayer.h"

#include <memory>

namespace platform::media {

// How an MpvMediaPlayer talks to the machine. The defaults suit the desktop; tests and
// headless commands turn the outputs off.
struct MpvPlayerOptions {
    // Sound through the desktop's output; false plays silently (no device is opened).
    bool audioOutput { true };
    // Decode pictures and render them (software) for currentFrame().
    bool video { true };
    // Decode and render every frame as fast as possible, without sound (benchmarks).
    bool untimed { false };
};

// A media player on libmpv. mpv's events are read on a thread of their own and every
// report is posted to the main run loop; commands go to mpv asynchronously, so the main
// thread never waits for mpv. Pictures are rendered in software on a render thread into
// a frame currentFrame() hands out.
//
// Rates between 0 and 4 play at mpv's speed; faster and backward rates scan by stepped
// seeks on a main-loop timer while paused.
class MpvMediaPlayer final : public MediaPlayer {
public:
    // Errors of this domain carry mpv's error code, or kEndedEarly.
    static constexpr const char* kErrorDomain = "KinoraMediaErrorDomain";
    // The item stopped well before its duration: a cut connection or a truncated file.
    static constexpr long kEndedEarly = -1000;

    static std::shared_ptr<MpvMediaPlayer> create(MpvPlayerOptions = {});
    ~MpvMediaPlayer() override;

    void replaceCurrentItem(const std::optional<std::string>& url) override;
    std::optional<std::string> currentItemUrl() const override;
    PlayerStatus status() const override;
    std::optional<Error> error() const override;
    unsigned loadState() const override;
    float rate() const override;
    void setRate(float) override;
    double currentTime() const override;
    double duration() const override;
    void seek(double seconds) override;
    double bufferedTime() const override;
    float volume() const override;
    void setVolume(float) override;
    std::shared_ptr<const VideoFrame> currentFrame() const override;
    void setVideoOutputSize(int width, int height) override;
    void setVideoEnabled(bool) override;

    // Waits until every player destroyed so far has let go of mpv, which happens on threads
    // of their own (for measurements that must not overlap a previous player's end).
    static void waitForDestroyedPlayers();

    // The size of the video's pictures (0 before the item has loaded or without video).
    int videoWidth() const;
    int videoHeight() const;

    class Impl;

private:
    explicit MpvMediaPlayer(MpvPlayerOptions);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::media
