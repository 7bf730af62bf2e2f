#pragma once

#include "cache/PlayingVideoQuery.h"
#include "cache/YCAVPlayerVideo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Key.h"
#include "platform/ui/ViewController.h"
#include "playback/YCAVPlayerController.h"
#include "playback/YCAVPlayerControllerDelegate.h"
#include "playback/YCPlayback.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class CoverFlowView;
class Label;
class ScrubbingSlider;
class Slider;
class View;
}

namespace kinora {

class KNVideo;
class YCTabBarController;

// The full-screen player of downloaded videos: a top bar with Done and Hide and the
// numbered title, the time slider with scrubbing speeds, the control panel (play, rewind
// and forward with press-and-hold scanning, repeat, shuffle, orientation lock, volume)
// and a cover-flow carousel of the queue. Controls hide after 5 s without use. The main
// tab bar presents it and can hide it while it plays on. Main thread only.
class YCAVPlayerViewController : public platform::ui::ViewController,
                                 public YCPlayback,
                                 public YCAVPlayerControllerDelegate,
                                 public PlayingVideoQuery {
public:
    static constexpr double kHideControlsDelay = 5.0;
    static constexpr double kSpeedUpDelay = 0.5;
    static constexpr double kDoubleRateInterval = 4.0;
    static constexpr float kScanRate = 4.0f;
    static constexpr float kMaxScanRate = 32.0f;

    // Plays the queue from startIndex on a new media player; none for an empty queue or
    // without a media backend.
    static std::shared_ptr<YCAVPlayerViewController> make(std::vector<YCAVPlayerVideo> videos, int startIndex);
    // Plays on the given controller (tests give one on a manual player).
    static std::shared_ptr<YCAVPlayerViewController> make(std::unique_ptr<YCAVPlayerController>);

    explicit YCAVPlayerViewController(std::unique_ptr<YCAVPlayerController>);
    ~YCAVPlayerViewController() override;

    YCAVPlayerController& player() const { return *m_player; }
    // Whether a queue entry is of the stored video with the same identifier.
    bool isPlayingVideo(const KNVideo&) const override;
    void stopAndDismiss();

    // YCPlayback
    void playOrPause() override;
    void play() override;
    void pause() override;
    void next() override;
    void prev() override;

    // What the screen shows, for the window's tests.
    std::string promptText() const;
    bool controlsShown() const { return !m_statusBarHidden; }
    bool carouselShown() const { return m_showCoverFlows; }
    bool hideTimerRunning() const { return m_timerHideControls.isValid(); }
    // The interface orientation the screen is locked to, or -1.
    int orientationLocked() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The keys of the online player where they fit: space and K play/pause, Left/Right
    // 5 s, J/L 10 s, Home/End, Up/Down the volume, M mute. Returns whether it took the key.
    bool handleKey(platform::ui::Key, unsigned modifiers);
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;
    void didRotateFromInterfaceOrientation(platform::ui::InterfaceOrientation from) override;

    // YCAVPlayerControllerDelegate
    void playerControllerDidChangeCurrentTime(YCAVPlayerController&, double seconds) override;
    void playerControllerDidChangePlaybackState(YCAVPlayerController&, int state) override;
    void playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&) override;
    void playerControllerDidFinishPlayingPlaylist(YCAVPlayerController&, const std::vector<YCAVPlayerVideo>&) override;
    void playerControllerDidChangeRepeatMode(YCAVPlayerController&, int repeatMode) override;
    void playerControllerDidChangeShuffleMode(YCAVPlayerController&, int shuffleMode) override;

    void showControls();
    void hideControls();
    void showCarousel();
    void hideCarousel();

private:
    class ThumbnailDelegate;
    std::shared_ptr<YCAVPlayerViewController> self();
    void buildViews();
    void setupUIControls();
    void observeNotifications();
    void syncButtons();
    void setPrompt(const std::string& format);
    std::string numberedTitle() const;
    void updateNowPlayingInfo();
    void updateCarousel();
    void showCarouselEntry(int index);
    void layoutCarousel();

    void setVolumeFromKeys(float);
    void startTimerToHideControls();
    void endTimerToHideControls();
    void resetTimerToHideControls();

    void tapOnDone();
    void tapOnHide();
    void tapOnPlay();
    void tapOnRepeat();
    void tapOnShuffle();
    void tapOnOrientationLock();
    void touchDownForwardOrRewind();
    void firedTimerToSpeedUp();
    void firedTimerToDoubleRate();
    void tapOnRewindOrForward(bool forward);
    void touchUpForwardOrRewind();
    void cancelTimerToSpeedUp();
    void showScanningRate(float rate);

    void beginScrubbing();
    void scrubberValueChanged();
    void endScrubbing();
    void showTimes(double elapsed, double remaining);

    void singleTapOnPlayer();
    void playerTabBarController(const std::function<void(YCTabBarController&)>&, const std::function<void()>& otherwise);

    std::unique_ptr<YCAVPlayerController> m_player;
    std::weak_ptr<YCTabBarController> m_tabBar;

    platform::Timer m_timerHideControls;
    platform::Timer m_timerToSpeedUp;
    platform::Timer m_timerToDoubleRate;
    platform::Timer m_resumeInBackground;
    bool m_scrubbing { false };
    // The volume to come back to when unmuted.
    float m_volumeBeforeMute { 1.0f };
    bool m_showCoverFlows { false };
    bool m_statusBarHidden { false };
    bool m_stopped { false };
    std::vector<platform::ObserverToken> m_observers;

    std::shared_ptr<platform::ui::View> m_playerContainer;
    std::shared_ptr<platform::ui::View> m_navigationBar;
    std::shared_ptr<platform::ui::Button> m_doneButton;
    std::shared_ptr<platform::ui::Button> m_hideButton;
    std::shared_ptr<platform::ui::Label> m_promptLabel;
    std::shared_ptr<platform::ui::View> m_topPanel;
    std::shared_ptr<platform::ui::View> m_controlPanel;
    std::shared_ptr<platform::ui::Button> m_playButton;
    std::shared_ptr<platform::ui::Button> m_rewindButton;
    std::shared_ptr<platform::ui::Button> m_forwardButton;
    std::shared_ptr<platform::ui::Button> m_repeatButton;
    std::shared_ptr<platform::ui::Button> m_shuffleButton;
    std::shared_ptr<platform::ui::Button> m_orientationLockButton;
    std::shared_ptr<platform::ui::Button> m_carouselButton;
    std::shared_ptr<platform::ui::Slider> m_volumnControl;
    std::shared_ptr<platform::ui::ScrubbingSlider> m_timeSlider;
    std::shared_ptr<platform::ui::Label> m_timeElapsedLabel;
    std::shared_ptr<platform::ui::Label> m_timeRemainingLabel;
    std::shared_ptr<platform::ui::Label> m_scrubbingRateLabel;
    std::shared_ptr<platform::ui::View> m_coverFlowsContainer;
    std::shared_ptr<platform::ui::CoverFlowView> m_coverFlows;
    std::shared_ptr<platform::ui::Label> m_coverFlowsNumber;
    std::shared_ptr<platform::ui::Label> m_coverFlowsTitle;
    std::shared_ptr<ThumbnailDelegate> m_thumbnailDelegate;
};

} // namespace kinora
