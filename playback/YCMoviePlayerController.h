#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerObserver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// The embedded movie player's notifications, object: the YCMoviePlayerController.
inline constexpr const char* kMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* kMoviePlayerPlaybackStateDidChangeNotification = "MPMoviePlayerPlaybackStateDidChangeNotification";
// userInfo "error" (a dictionary with "description") when the item ended on a failure.
inline constexpr const char* kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* kMoviePlayerWillEnterFullscreenNotification = "MPMoviePlayerWillEnterFullscreenNotification";
inline constexpr const char* kMoviePlayerDidEnterFullscreenNotification = "MPMoviePlayerDidEnterFullscreenNotification";
inline constexpr const char* kMoviePlayerWillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
inline constexpr const char* kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";

// The movie player of online playback on a platform media player: playing / paused
// states, load states and full screen reported as notifications, the moment of the last
// pause (`pauseTime`), and background video (a pause that going to the background caused
// is undone when the preference allows). prepareToPlay posts "YCPlaybackWillPlay" so every
// other player stops. Create with make(); main thread only.
class YCMoviePlayerController : public std::enable_shared_from_this<YCMoviePlayerController> {
public:
    enum PlaybackState { Stopped = 0, Playing = 1, Paused = 2 };

    static std::shared_ptr<YCMoviePlayerController> make(std::string url, std::shared_ptr<platform::media::MediaPlayer>);
    ~YCMoviePlayerController();
    YCMoviePlayerController(const YCMoviePlayerController&) = delete;
    YCMoviePlayerController& operator=(const YCMoviePlayerController&) = delete;

    const std::string& contentURL() const { return m_url; }
    const std::shared_ptr<platform::media::MediaPlayer>& mediaPlayer() const { return m_player; }

    void setShouldAutoplay(bool autoplay) { m_autoplay = autoplay; }
    bool shouldAutoplay() const { return m_autoplay; }

    void prepareToPlay();
    void play();
    void pause();
    void stop();

    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    double duration() const;
    // Where the item starts once it opens.
    void setInitialPlaybackTime(double seconds) { m_initialTime = seconds; }
    double initialPlaybackTime() const { return m_initialTime; }

    PlaybackState playbackState() const { return m_state; }
    unsigned loadState() const;
    // Whether the item opened (ready to play) since the last prepareToPlay: before that the
    // player knows neither its position nor its duration.
    bool hasOpenedMedia() const { return m_openedMedia; }

    bool isFullscreen() const { return m_fullscreen; }
    void setFullscreen(bool fullscreen, bool animated);

    std::optional<platform::Clock::TimePoint> pauseTime() const { return m_pauseTime; }

private:
    class Observer;
    YCMoviePlayerController(std::string url, std::shared_ptr<platform::media::MediaPlayer>);
    void observe();
    void setPlaybackState(PlaybackState);
    void statusChanged(platform::media::PlayerStatus);
    void post(const char* name, platform::Dictionary userInfo = {});
    void didEnterBackground();

    std::string m_url;
    std::shared_ptr<platform::media::MediaPlayer> m_player;
    std::shared_ptr<Observer> m_observer;
    std::vector<platform::ObserverToken> m_tokens;
    bool m_autoplay { false };
    bool m_prepared { false };
    bool m_fullscreen { false };
    bool m_stopped { false };
    bool m_openedMedia { false };
    double m_initialTime { 0.0 };
    PlaybackState m_state { Stopped };
    std::optional<platform::Clock::TimePoint> m_pauseTime;
};

} // namespace kinora
