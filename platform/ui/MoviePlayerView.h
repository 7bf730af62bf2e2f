#pragma once

#include "platform/media/MediaPlayer.h"
#include "platform/ui/Key.h"
#include "platform/ui/PlayerControlsVisibility.h"
#include "platform/ui/PointerResponder.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class Button;
class Label;
class MoviePlayerViewDelegate;
class PlayerScrubber;
class Slider;
class VideoView;

// How the controls are laid out: inside a screen, or over a picture that fills it.
enum class MovieControlStyle { Embedded, Fullscreen };

// A movie player's picture with the controls a desktop player has: play/pause (replay at
// the end), a scrubber with the elapsed and remaining time and the part loaded ahead
// (dragging seeks, the picture following), mute and volume, and full screen. The controls
// show on pointer motion, a click, a key or a wheel turn and hide 3 s after the last input
// while playing; pausing, the end, a failure, the pointer over them or a drag keep them.
// A failure shows its message over the picture with a retry button. The wheel over the
// picture changes the volume. Main thread only.
class MoviePlayerView : public View, public PointerResponder {
public:
    // Of the volume's 0 to 1, per key press or wheel notch.
    static constexpr double kVolumeStep = 0.05;
    static constexpr double kShortSeek = 5;
    static constexpr double kLongSeek = 10;

    explicit MoviePlayerView(Rect frame = {});
    ~MoviePlayerView() override;

    std::shared_ptr<media::MediaPlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<media::MediaPlayer>);
    void setDelegate(std::weak_ptr<MoviePlayerViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // A view over the top of the picture (a screen's own buttons) that shows and hides with
    // the controls and keeps them while the pointer is over it; it keeps its height and
    // takes the full width. None removes the one there.
    std::shared_ptr<View> accessoryView() const { return m_accessory; }
    void setAccessoryView(std::shared_ptr<View>);

    MovieControlStyle controlStyle() const { return m_style; }
    void setControlStyle(MovieControlStyle);

    bool controlsVisible() const { return m_visibility.visible(); }
    unsigned controlsHolds() const { return m_visibility.holds(); }
    // Input that is not a control's own: shows the controls and restarts their timer.
    void showControls() { m_visibility.userDidInteract(); }
    // Hides them now, as their timer would (unless something holds them).
    void hideControls() { m_visibility.hide(); }

    // What the buttons and keys do; each shows the controls.
    void togglePlayPause();
    void seekBy(double seconds);
    void seekTo(double seconds);
    void changeVolumeBy(double delta);
    void toggleMute();
    bool isMuted() const;
    // The item played to its end and has not started again.
    bool atEnd() const { return m_ended; }
    // The keys desktop players taught people: space and K play/pause, Left/Right 5 s,
    // J/L 10 s, Home/End, Up/Down the volume, M mute. Returns whether the key was taken.
    bool handleKey(Key, unsigned modifiers);

    // A failure over the picture, with a retry button.
    void showError(const std::string& message);
    void clearError();
    std::optional<std::string> errorMessage() const;
    void setRetryTitle(const std::string&);

    // "1:05", "1:02:03"; unknown times read "--:--".
    static std::string formatTime(double seconds);

    // The parts, for tests and for owners that label them.
    std::shared_ptr<VideoView> videoView() const { return m_videoView; }
    std::shared_ptr<View> controlsBar() const { return m_bar; }
    std::shared_ptr<Button> playPauseButton() const { return m_playButton; }
    std::shared_ptr<PlayerScrubber> scrubber() const { return m_scrubber; }
    std::shared_ptr<Label> elapsedLabel() const { return m_elapsed; }
    std::shared_ptr<Label> remainingLabel() const { return m_remaining; }
    std::shared_ptr<Button> muteButton() const { return m_muteButton; }
    std::shared_ptr<Slider> volumeSlider() const { return m_volume; }
    std::shared_ptr<Button> fullscreenButton() const { return m_fullscreenButton; }
    std::shared_ptr<Button> retryButton() const { return m_retryButton; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void touchesBegan(const Touch&) override;
    void pointerMoved(Point) override;
    void pointerExited() override;
    bool wheelScrolled(double dx, double dy) override;

private:
    class Observer;
    void build();
    void ensureBuilt();
    void rateChanged(float rate);
    void itemFinished(const std::optional<Error>&);
    void statusChanged(media::PlayerStatus);
    void refresh();
    void refreshTimes(double position);
    void visibilityChanged(bool visible);
    void beginScrubbing();
    void scrub();
    void endScrubbing();
    void retry();
    void setVolume(double);

    std::shared_ptr<media::MediaPlayer> m_player;
    std::shared_ptr<Observer> m_observer;
    media::PeriodicTimeObservation m_timeObservation;
    std::weak_ptr<MoviePlayerViewDelegate> m_delegate;
    MovieControlStyle m_style { MovieControlStyle::Embedded };
    PlayerControlsVisibility m_visibility;
    bool m_built { false };
    bool m_ended { false };
    bool m_resumeAfterScrub { false };
    // The volume to come back to when unmuted.
    double m_volumeBeforeMute { 1.0 };

    std::shared_ptr<VideoView> m_videoView;
    std::shared_ptr<View> m_bar;
    std::shared_ptr<Button> m_playButton;
    std::shared_ptr<PlayerScrubber> m_scrubber;
    std::shared_ptr<Label> m_elapsed;
    std::shared_ptr<Label> m_remaining;
    std::shared_ptr<Button> m_muteButton;
    std::shared_ptr<Slider> m_volume;
    std::shared_ptr<Button> m_fullscreenButton;
    std::shared_ptr<View> m_accessory;
    std::shared_ptr<View> m_errorPanel;
    std::shared_ptr<Label> m_errorLabel;
    std::shared_ptr<Button> m_retryButton;
};

} // namespace platform::ui
