/*
 * A video view with an overlay control bar and a hidden error panel with a retry button. The parts
 * are created in the constructor, but the video view, bar, accessory and panel are inserted only
 * when the view joins a superview, gets a player or is laid out. An Observer forwards the player's
 * status, rate, load and finish events, and a periodic time observer feeds the time labels.
 * Commands and events end in refresh, which rebuilds button images, the volume slider and the
 * times from the player's state. m_visibility carries holds that this view sets and clears as
 * playback, errors, scrubbing and hovering change, and its callback fades the bar and accessory.
 * Keys and the wheel drive the same commands as the buttons.
 */
#include "platform/ui/MoviePlayerView.h"

#include "platform/media/MediaPlayerObserver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/MoviePlayerViewDelegate.h"
#include "platform/ui/PlayerScrubber.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/VideoView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {

// One wheel notch, as the window shell reports it.
constexpr double kPointsPerNotch = 40;
// Period of the time observer added in setPlayer.
constexpr auto kTimeInterval = std::chrono::milliseconds(500);

// A 44-by-44 button showing the named image, tagged with the given accessibility identifier.
std::shared_ptr<Button> iconButton(const char* identifier, const char* image)
{
    auto button = std::make_shared<Button>(Rect { 0, 0, 44, 44 });
    button->setAccessibilityIdentifier(identifier);
    button->setImage(Image::imageNamed(image));
    return button;
}

// A 12-point white label for the elapsed and remaining times that takes no touches.
std::shared_ptr<Label> timeLabel(const char* identifier, TextAlignment alignment)
{
    auto label = std::make_shared<Label>();
    label->setAccessibilityIdentifier(identifier);
    label->setFont(Font::systemFontOfSize(12));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(alignment);
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

// Relays player events to the view: a load-state change only triggers refresh, and the others go
// to the matching handler.
class MoviePlayerView::Observer final : public media::MediaPlayerObserver {
public:
    // The view owns this observer and drops it before it goes.
    explicit Observer(MoviePlayerView& view) : m_view(view) {}

    void playerStatusDidChange(media::MediaPlayer&, media::PlayerStatus status) override { m_view.statusChanged(status); }
    void playerRateDidChange(media::MediaPlayer&, float rate) override { m_view.rateChanged(rate); }
    void playerLoadStateDidChange(media::MediaPlayer&, unsigned) override { m_view.refresh(); }
    void playerItemDidFinish(media::MediaPlayer&, const std::optional<Error>& error) override { m_view.itemFinished(error); }

private:
    MoviePlayerView& m_view;
};

MoviePlayerView::MoviePlayerView(Rect frame)
    : View(frame)
    // The visibility is a member: its timer and callback end with this view.
    , m_visibility([this](bool visible) { visibilityChanged(visible); })
{
    setBackgroundColor(Color::black());
    setClipsToBounds(true);
    // build makes the parts now; ensureBuilt adds the top-level ones later.
    build();
}

MoviePlayerView::~MoviePlayerView()
{
    // Unregisters the observer so the player stops calling into this view after it is gone.
    if (m_player && m_observer)
        m_player->removeObserver(m_observer.get());
}

void MoviePlayerView::build()
{
    // Sized to the bounds and stretched with them; layoutSubviews sets its frame again on every
    // pass.
    m_videoView = std::make_shared<VideoView>(bounds());
    m_videoView->setAccessibilityIdentifier("PlayerView");
    m_videoView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_videoView->setUserInteractionEnabled(false);

    m_bar = std::make_shared<View>();
    m_bar->setAccessibilityIdentifier("PlayerControls");
    m_bar->setBackgroundColor(Color::rgba(0, 0, 0, 0.55));
    m_playButton = iconButton("PlayerPlayPause", "av_play");
    m_scrubber = std::make_shared<PlayerScrubber>();
    m_scrubber->setAccessibilityIdentifier("PlayerScrubber");
    m_scrubber->setMinimumTrackTintColor(Color::rgba(0.85, 0.2, 0.17));
    m_elapsed = timeLabel("PlayerElapsed", TextAlignment::Center);
    m_remaining = timeLabel("PlayerRemaining", TextAlignment::Center);
    m_muteButton = iconButton("PlayerMute", "av_volume");
    m_volume = std::make_shared<Slider>();
    m_volume->setAccessibilityIdentifier("PlayerVolume");
    m_volume->setMinimumTrackTintColor(Color::whiteColor());
    m_volume->setValue(1.0);
    m_fullscreenButton = iconButton("PlayerFullscreen", "av_fullscreen");
    // Added in the same left-to-right order that layoutSubviews places them.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { m_playButton, m_elapsed, m_scrubber, m_remaining, m_muteButton, m_volume, m_fullscreenButton })
        m_bar->addSubview(part);

    m_errorPanel = std::make_shared<View>();
    m_errorPanel->setAccessibilityIdentifier("PlayerError");
    m_errorPanel->setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    // Stays hidden until showError; errorMessage reads this hidden flag to decide whether there is
    // a message.
    m_errorPanel->setHidden(true);
    m_errorLabel = std::make_shared<Label>();
    m_errorLabel->setTextColor(Color::whiteColor());
    m_errorLabel->setTextAlignment(TextAlignment::Center);
    m_errorLabel->setNumberOfLines(2);
    m_retryButton = std::make_shared<Button>(Rect { 0, 0, 120, 36 });
    m_retryButton->setAccessibilityIdentifier("PlayerRetry");
    m_retryButton->setTitle("Retry");
    m_retryButton->setTitleColor(Color::whiteColor());
    m_retryButton->setBackgroundColor(Color::rgba(1, 1, 1, 0.2));
    m_errorPanel->addSubview(m_errorLabel);
    m_errorPanel->addSubview(m_retryButton);

    // The parts are this view's subviews: their actions cannot outlive it in use.
    m_playButton->addAction([this](Control&) { togglePlayPause(); }, ControlEventTouchUpInside);
    m_scrubber->addAction([this](Control&) { beginScrubbing(); }, ControlEventTouchDown);
    m_scrubber->addAction([this](Control&) { scrub(); }, ControlEventValueChanged);
    // Every way a drag can end, cancel included, goes to endScrubbing, so the scrubbing hold is
    // always released.
    m_scrubber->addAction([this](Control&) { endScrubbing(); }, ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel);
    m_muteButton->addAction([this](Control&) { toggleMute(); }, ControlEventTouchUpInside);
    // The sender is the volume slider this action is attached to, so its value is read as a
    // Slider's.
    m_volume->addAction([this](Control& sender) { setVolume(static_cast<Slider&>(sender).value()); }, ControlEventValueChanged);
    m_fullscreenButton->addAction([this](Control&) {
        // A strong reference keeps the view alive through the delegate call even if the delegate
        // lets go of it.
        const auto keep = shared_from_this();
        showControls();
        if (auto delegate = m_delegate.lock())
            delegate->moviePlayerViewDidTapFullscreen(*this);
    }, ControlEventTouchUpInside);
    m_retryButton->addAction([this](Control&) { retry(); }, ControlEventTouchUpInside);
    // With no player yet, both time labels read "--:--".
    refresh();
}

void MoviePlayerView::ensureBuilt()
{
    // Subviews need this view's owner, which the constructor does not know yet.
    if (m_built)
        return;
    m_built = true;
    // Stacking from the bottom: the video, the bar above it, the accessory above the bar, and the
    // error panel appended on top of everything.
    insertSubviewAtIndex(m_videoView, 0);
    insertSubviewAboveSubview(m_bar, m_videoView.get());
    if (m_accessory)
        insertSubviewAboveSubview(m_accessory, m_bar.get());
    addSubview(m_errorPanel);
}

void MoviePlayerView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    ensureBuilt();
}

void MoviePlayerView::setPlayer(std::shared_ptr<media::MediaPlayer> player)
{
    // The parts must be in place before the player is attached to the video view.
    ensureBuilt();
    if (m_player && m_observer)
        m_player->removeObserver(m_observer.get());
    // The old time observation is cancelled before the player changes, so its callback never
    // reports for the wrong player.
    m_timeObservation.cancel();
    m_player = std::move(player);
    m_videoView->setPlayer(m_player);
    m_ended = false;
    clearError();
    if (m_player) {
        // Each player gets a fresh observer, registered only while it is the current player.
        m_observer = std::make_shared<Observer>(*this);
        m_player->addObserver(m_observer);
        // Reports only while playing: a paused player costs no wake-ups.
        m_timeObservation = m_player->addPeriodicTimeObserver(kTimeInterval, [this](double position) { refreshTimes(position); });
        // Remembers an audible level for unmuting; a player that starts silent restores to full
        // volume.
        m_volumeBeforeMute = m_player->volume() > 0 ? m_player->volume() : 1.0;
        m_visibility.setHold(PlayerControlsVisibility::HoldPaused, m_player->rate() == 0.0f);
        // A player that has already failed shows its error now, the way statusChanged would for a
        // later failure.
        if (m_player->status() == media::PlayerStatus::Failed)
            showError(m_player->error() ? m_player->error()->localizedDescription() : std::string {});
    }
    m_visibility.userDidInteract();
    refresh();
}

void MoviePlayerView::setAccessoryView(std::shared_ptr<View> accessory)
{
    if (accessory == m_accessory)
        return;
    // The old accessory is removed only while it is still this view's subview.
    if (m_accessory && m_accessory->superview().get() == this)
        m_accessory->removeFromSuperview();
    m_accessory = std::move(accessory);
    if (!m_accessory)
        return;
    // The alpha matches the bar's current visibility, so the new accessory appears in step with
    // it.
    m_accessory->setAlpha(controlsVisible() ? 1 : 0);
    if (m_built)
        insertSubviewAboveSubview(m_accessory, m_bar.get());
    else
        ensureBuilt();
    setNeedsLayout();
}

void MoviePlayerView::setControlStyle(MovieControlStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    // The style also sets the bar's height in layoutSubviews: 52 in fullscreen, otherwise 44.
    m_fullscreenButton->setImage(Image::imageNamed(style == MovieControlStyle::Fullscreen ? "av_fullscreen_exit" : "av_fullscreen"));
    setNeedsLayout();
}

// ---- Commands.

void MoviePlayerView::togglePlayPause()
{
    showControls();
    if (!m_player)
        return;
    // A nonzero rate counts as playing, so this button pauses.
    if (m_player->rate() != 0.0f) {
        m_player->pause();
        return;
    }
    // At the end the same button starts the video over.
    if (m_ended) {
        const double duration = m_player->duration();
        // With a duration of 120, a time of 119.6 is past 119.5 and seeks back to 0; with an
        // unknown duration of 0 or less, it always seeks to 0.
        if (duration <= 0 || m_player->currentTime() >= duration - 0.5)
            m_player->seek(0);
    }
    m_player->play();
}

void MoviePlayerView::seekTo(double seconds)
{
    showControls();
    if (!m_player)
        return;
    const double duration = m_player->duration();
    // With a duration of 90, 100 becomes 90 and -5 becomes 0; with an unknown duration only the
    // lower bound applies.
    seconds = std::max(0.0, duration > 0 ? std::min(seconds, duration) : seconds);
    m_player->seek(seconds);
    // Seeking to exactly the end leaves m_ended set.
    if (duration <= 0 || seconds < duration)
        m_ended = false;
    refresh();
}

void MoviePlayerView::seekBy(double seconds)
{
    // A negative current time counts as 0 before the offset is added.
    if (m_player)
        seekTo(std::max(0.0, m_player->currentTime()) + seconds);
}

void MoviePlayerView::setVolume(double volume)
{
    if (!m_player)
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    m_player->setVolume(static_cast<float>(volume));
    // Only audible levels are remembered, so unmuting returns to the last one.
    if (volume > 0)
        m_volumeBeforeMute = volume;
    refresh();
}

void MoviePlayerView::changeVolumeBy(double delta)
{
    showControls();
    if (!m_player)
        return;
    // Turning it up while muted starts from silence.
    setVolume(std::round((m_player->volume() + delta) * 100.0) / 100.0);
}

// A missing player counts as not muted.
bool MoviePlayerView::isMuted() const { return m_player && m_player->volume() <= 0.0f; }

void MoviePlayerView::toggleMute()
{
    showControls();
    if (!m_player)
        return;
    if (isMuted())
        setVolume(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 1.0);
    else
        setVolume(0);
}

bool MoviePlayerView::handleKey(Key key, unsigned modifiers)
{
    // Any modifier, or having no player, leaves the key to other handlers.
    if (!m_player || modifiers != KeyModifierNone)
        return false;
    switch (key) {
    case Key::Space:
    case Key::K:
        togglePlayPause();
        return true;
    case Key::Left:
        seekBy(-kShortSeek);
        return true;
    case Key::Right:
        seekBy(kShortSeek);
        return true;
    case Key::J:
        seekBy(-kLongSeek);
        return true;
    case Key::L:
        seekBy(kLongSeek);
        return true;
    case Key::Home:
        seekTo(0);
        return true;
    case Key::End:
        // With an unknown duration the key is still taken but does nothing.
        if (m_player->duration() > 0)
            seekTo(m_player->duration());
        return true;
    case Key::Up:
        changeVolumeBy(kVolumeStep);
        return true;
    case Key::Down:
        changeVolumeBy(-kVolumeStep);
        return true;
    case Key::M:
        toggleMute();
        return true;
    default:
        return false;
    }
}

// ---- What the player says.

void MoviePlayerView::rateChanged(float rate)
{
    // Playback starting again clears the ended state and its hold.
    if (rate != 0.0f) {
        m_ended = false;
        m_visibility.setHold(PlayerControlsVisibility::HoldEnded, false);
    }
    // The paused hold follows the rate: set at rate 0, cleared otherwise.
    m_visibility.setHold(PlayerControlsVisibility::HoldPaused, rate == 0.0f);
    refresh();
}

void MoviePlayerView::itemFinished(const std::optional<Error>& error)
{
    // A finish with an error shows the panel and leaves m_ended unchanged.
    if (error) {
        showError(error->localizedDescription());
        return;
    }
    m_ended = true;
    m_visibility.setHold(PlayerControlsVisibility::HoldEnded, true);
    refresh();
}

void MoviePlayerView::statusChanged(media::PlayerStatus status)
{
    if (status == media::PlayerStatus::Failed && m_player)
        showError(m_player->error() ? m_player->error()->localizedDescription() : std::string {});
    refresh();
}

void MoviePlayerView::showError(const std::string& message)
{
    m_errorLabel->setText(message);
    m_errorPanel->setHidden(false);
    // The failed hold is released by clearError, which setPlayer and retry both call.
    m_visibility.setHold(PlayerControlsVisibility::HoldFailed, true);
    setNeedsLayout();
}

void MoviePlayerView::clearError()
{
    m_errorPanel->setHidden(true);
    m_visibility.setHold(PlayerControlsVisibility::HoldFailed, false);
}

std::optional<std::string> MoviePlayerView::errorMessage() const
{
    if (m_errorPanel->isHidden())
        return std::nullopt;
    return m_errorLabel->text();
}

void MoviePlayerView::setRetryTitle(const std::string& title) { m_retryButton->setTitle(title); }

void MoviePlayerView::retry()
{
    // The owner may replace this view while it retries.
    const auto keep = shared_from_this();
    clearError();
    // A delegate that returns true takes over the retry; otherwise the current item is reloaded
    // from its URL, returned to the old position if it was past 0, and played.
    if (auto delegate = m_delegate.lock(); delegate && delegate->moviePlayerViewDidTapRetry(*this))
        return;
    if (!m_player)
        return;
    const auto url = m_player->currentItemUrl();
    const double position = m_player->currentTime();
    m_player->replaceCurrentItem(url);
    if (position > 0)
        m_player->seek(position);
    m_player->play();
}

// ---- Showing it.

std::string MoviePlayerView::formatTime(double seconds)
{
    // 125.7 gives "2:05", 3725 gives "1:02:05", and NaN or a negative value gives "--:--"; minutes
    // are not zero-padded below an hour.
    if (!std::isfinite(seconds) || seconds < 0)
        return "--:--";
    const long total = static_cast<long>(std::floor(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

void MoviePlayerView::refresh()
{
    const bool playing = m_player && m_player->rate() != 0.0f;
    m_playButton->setImage(Image::imageNamed(playing ? "av_pause" : m_ended ? "av_replay" : "av_play"));
    m_playButton->setAccessibilityLabel(playing ? "Pause" : m_ended ? "Replay" : "Play");
    m_muteButton->setImage(Image::imageNamed(isMuted() ? "av_volume_muted" : "av_volume"));
    // The slider is left alone while the user drags it.
    if (m_player && !m_volume->tracking())
        m_volume->setValue(m_player->volume());
    if (!m_scrubber->tracking())
        refreshTimes(m_player ? m_player->currentTime() : -1.0);
}

void MoviePlayerView::refreshTimes(double position)
{
    const double duration = m_player ? m_player->duration() : -1.0;
    const bool known = duration > 0;
    m_scrubber->setEnabled(known);
    // While dragging, the labels show the thumb's time instead of the player's position.
    if (m_scrubber->tracking())
        position = m_scrubber->value() * duration;
    else if (known)
        m_scrubber->setValue(std::clamp(position, 0.0, duration) / duration);
    else
        m_scrubber->setValue(0);
    const double buffered = m_player ? m_player->bufferedTime() : -1.0;
    // Buffered time becomes a fraction of the duration, capped at 1; an unknown duration or
    // nothing buffered shows 0.
    m_scrubber->setBufferedValue(known && buffered > 0 ? std::min(buffered, duration) / duration : 0);
    m_elapsed->setText(formatTime(position));
    // What is left counts whole seconds up, so the two labels add up to the duration.
    m_remaining->setText(known ? "-" + formatTime(std::ceil(std::max(0.0, duration - std::max(0.0, position)))) : formatTime(-1));
}

void MoviePlayerView::beginScrubbing()
{
    // The hold comes first, then a seek at once, so the first touch already moves the picture.
    m_visibility.setHold(PlayerControlsVisibility::HoldScrubbing, true);
    scrub();
}

void MoviePlayerView::scrub()
{
    // With an unknown duration the scrubber is disabled by refreshTimes and nothing seeks.
    if (!m_player || m_player->duration() <= 0)
        return;
    // The picture follows the thumb while it moves.
    const double target = m_scrubber->value() * m_player->duration();
    m_player->seek(target);
    if (target < m_player->duration())
        m_ended = false;
    refreshTimes(target);
}

void MoviePlayerView::endScrubbing()
{
    scrub();
    // The hold is released only after the final seek to the thumb's position.
    m_visibility.setHold(PlayerControlsVisibility::HoldScrubbing, false);
    m_visibility.userDidInteract();
    refresh();
}

void MoviePlayerView::visibilityChanged(bool visible)
{
    // Copies keep the bar and accessory that are current at this call alive for the animation
    // block.
    const auto bar = m_bar;
    const auto accessory = m_accessory;
    View::animateWithDuration(0.25, [&] {
        bar->setAlpha(visible ? 1 : 0);
        if (accessory)
            accessory->setAlpha(visible ? 1 : 0);
    });
    if (!visible)
        m_visibility.setHold(PlayerControlsVisibility::HoldHovered, false);
    if (auto delegate = m_delegate.lock())
        delegate->moviePlayerViewControlsDidChangeVisibility(*this, visible);
}

void MoviePlayerView::layoutSubviews()
{
    ensureBuilt();
    View::layoutSubviews();
    const Rect b = bounds();
    m_videoView->setFrame(b);
    const double barHeight = m_style == MovieControlStyle::Fullscreen ? 52 : 44;
    m_bar->setFrame({ 0, b.height() - barHeight, b.width(), barHeight });
    if (m_accessory)
        m_accessory->setFrame({ 0, 0, b.width(), m_accessory->frame().height() });
    const double button = 44;
    const double middle = (barHeight - button) / 2;
    // The volume slider is shown only at widths of 420 or more.
    const bool roomForVolume = b.width() >= 420;
    double x = 0;
    m_playButton->setFrame({ x, middle, button, button });
    x += button;
    m_elapsed->setFrame({ x, middle, 56, button });
    x += 56;
    double right = b.width();
    right -= button;
    // Parts are placed from the right edge inward; at width 500 the fullscreen button sits at 456,
    // volume at 372, mute at 336 and remaining at 276.
    m_fullscreenButton->setFrame({ right, middle, button, button });
    m_volume->setHidden(!roomForVolume);
    if (roomForVolume) {
        right -= 84;
        m_volume->setFrame({ right, middle, 80, button });
    }
    right -= 36;
    m_muteButton->setFrame({ right, middle, 36, button });
    right -= 60;
    m_remaining->setFrame({ right, middle, 60, button });
    // The scrubber takes what is left between elapsed and remaining: 100 to 276 at width 500, and
    // 100 to 260 at width 400, where the volume slider is hidden. Its width never drops below 0.
    m_scrubber->setFrame({ x, middle, std::max(0.0, right - x), button });

    // At width 300 the panel is 280 wide; at 1000 it is capped at 420. Either way it is centred on
    // the view.
    const double panelWidth = std::min(b.width() - 20, 420.0);
    m_errorPanel->setFrame({ b.midX() - panelWidth / 2, b.midY() - 50, panelWidth, 100 });
    m_errorLabel->setFrame({ 10, 6, panelWidth - 20, 44 });
    m_retryButton->setFrame({ panelWidth / 2 - 60, 56, 120, 36 });
}

// ---- Input that is not a control's.

void MoviePlayerView::touchesBegan(const Touch& touch)
{
    // Any touch on the view brings the controls back before the usual handling.
    showControls();
    View::touchesBegan(touch);
}

void MoviePlayerView::pointerMoved(Point location)
{
    showControls();
    auto isOver = [location](const std::shared_ptr<View>& part) {
        // The location is converted into each part's own coordinates, and hidden or missing parts
        // never count.
        return part && !part->isHidden() && part->bounds().contains(part->convertPointFromView(location, nullptr));
    };
    // Hovering counts only while the controls are visible.
    const bool over = controlsVisible() && (isOver(m_bar) || isOver(m_accessory));
    m_visibility.setHold(PlayerControlsVisibility::HoldHovered, over);
}

void MoviePlayerView::pointerExited() { m_visibility.setHold(PlayerControlsVisibility::HoldHovered, false); }

bool MoviePlayerView::wheelScrolled(double, double dy)
{
    // Away from the user (content towards its start) turns it up. The wheel never reaches
    // what lies beneath the picture.
    if (dy != 0)
        changeVolumeBy(-dy / kPointsPerNotch * kVolumeStep);
    // Every wheel event is taken, including horizontal-only ones; one notch of dy = -40 raises the
    // volume by one kVolumeStep.
    return true;
}

} // namespace platform::ui
