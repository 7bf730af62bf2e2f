#pragma once

#include "cache/YCAVPlayerVideo.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaPlayer.h"
#include "playback/YCAVPlayerControllerDelegate.h"
#include "playback/YCAVPlayerView.h"

#include <functional>
#include <memory>
#include <vector>

namespace kinora {

// Plays a fixed queue of downloaded videos on one media player: next and previous, the end
// of each video, repeat (0 off, 1 all, 2 one), shuffle with a pool of entries not yet
// played, scaling, the playing/paused state derived from the rate, and a position report
// every 0.1 s while playing. Main thread only.
class YCAVPlayerController {
public:
    enum State { StateUnknown = 0, StatePlaying = 1, StatePaused = 2 };

    // Plays on `player`; returns none for an empty queue or without a player.
    static std::unique_ptr<YCAVPlayerController> make(std::vector<YCAVPlayerVideo> videos, int startIndex,
        std::shared_ptr<platform::media::MediaPlayer> player);
    YCAVPlayerController(std::vector<YCAVPlayerVideo> videos, int startIndex, std::shared_ptr<platform::media::MediaPlayer> player);
    ~YCAVPlayerController();
    YCAVPlayerController(const YCAVPlayerController&) = delete;
    YCAVPlayerController& operator=(const YCAVPlayerController&) = delete;

    void play();
    void pause();
    void stop();
    void next();
    void prev();
    void selectVideoAtIndex(int);
    void playVideoAtIndex(int);

    double currentTime() const;
    void setCurrentTime(double seconds);
    float currentRate() const;
    void setCurrentRate(float);
    double duration() const;

    void setRepeatMode(int);
    void incrementRepeatMode();
    void setShuffleMode(int);
    void incrementShuffleMode();
    void setScalingMode(int);
    void toggleScalingMode();

    const std::shared_ptr<YCAVPlayerView>& view() const { return m_view; }
    const std::shared_ptr<platform::media::MediaPlayer>& avPlayer() const { return m_player; }
    const std::vector<YCAVPlayerVideo>& videos() const { return m_videos; }
    int currIndex() const { return m_currIndex; }
    const YCAVPlayerVideo& currVideo() const { return m_videos[static_cast<std::size_t>(m_currIndex)]; }
    int state() const { return m_state; }
    int repeatMode() const { return m_repeatMode; }
    int shuffleMode() const { return m_shuffleMode; }
    int scalingMode() const { return m_scalingMode; }
    bool isObservingTime() const { return m_timeObserver.isActive(); }

    std::weak_ptr<YCAVPlayerControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<YCAVPlayerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The source of the shuffle's picks (tests make it predictable); a number of any size.
    void setRandomSource(std::function<unsigned()> source) { m_random = std::move(source); }

private:
    class PlayerObserver;
    void playerStatusDidChange(platform::media::PlayerStatus);
    void setPlaybackState(int);
    void periodicTimeDidPass();
    void handleFinishOfVideo();
    int nextToShuffle();
    // Calls the delegate, if any; returns false when the call destroyed this controller.
    template <typename Report> bool tell(Report&&);

    std::shared_ptr<platform::media::MediaPlayer> m_player;
    std::shared_ptr<YCAVPlayerView> m_view;
    std::shared_ptr<PlayerObserver> m_observer;
    std::weak_ptr<YCAVPlayerControllerDelegate> m_delegate;
    platform::media::PeriodicTimeObservation m_timeObserver;
    platform::Timer m_startTimer;
    std::vector<YCAVPlayerVideo> m_videos;
    int m_currIndex { 0 };
    int m_state { StateUnknown };
    int m_repeatMode { 0 };
    int m_shuffleMode { 0 };
    int m_scalingMode { 0 };
    // Indexes into m_videos not yet played in this shuffle cycle; none before the first pick.
    std::optional<std::vector<int>> m_shuffleList;
    std::function<unsigned()> m_random;
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace kinora
