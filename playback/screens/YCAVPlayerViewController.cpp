/*
 * A full-screen video player screen that drives a queue controller and mirrors what it reports.
 * The screen builds all of its views in code, then wires buttons, the time slider, the volume
 * slider, the carousel, gestures, keys and notifications to the controller. The controller reports
 * back through the delegate methods at the end, which update the buttons, labels, carousel and
 * system now-playing info. Controls fade out on a one-shot timer. Rewind and forward tell a tap
 * from a hold with a speed-up timer followed by a repeating doubling timer. Every closure captures
 * the screen weakly, so timers and actions never keep it alive. The screen must be created through
 * make(), because self() and the delegate link need a shared owner.
 */
#include "playback/screens/YCAVPlayerViewController.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrubbingSlider.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "playback/YCActivePlayer.h"
#include "playback/YCPlaybackNotifications.h"
#include "service/YCStringUtil.h"
#include "ui/chrome/YCTabBarController.h"
#include "ui/chrome/YZAsyncImageLoadOperationDelegate.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace kinora {

using namespace platform::ui;
using platform::Timer;

namespace {

// Converts fractional seconds into a steady_clock duration for Timer; for example, 0.2 becomes 200
// milliseconds.
std::chrono::steady_clock::duration seconds(double s)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// Replaces only the first "%d" with the number, then only the first "%@" with the text, and leaves
// a missing placeholder alone. For example, "%d. %@" with 3 and "Intro" gives "3. Intro". Because
// the text goes in last, a "%d" inside a title is never replaced.
std::string formatted(const char* format, int number, const std::string& text)
{
    std::string result = format;
    const auto d = result.find("%d");
    if (d != std::string::npos)
        result.replace(d, 2, std::to_string(number));
    const auto s = result.find("%@");
    if (s != std::string::npos)
        result.replace(s, 2, text);
    return result;
}

// Clamps negative times to zero and then truncates to whole seconds; for example, -0.4 gives 0 and
// 61.9 gives 61.
std::string wholeSeconds(double t)
{
    return YCStringUtil::formatDurationWithInteger(static_cast<std::int64_t>(std::max(0.0, t)));
}

// Makes a 44-point square button. An empty image name leaves the button without an image; Done and
// Hide get text titles later in viewDidLoad.
std::shared_ptr<Button> makeButton(const std::string& identifier, const std::string& image)
{
    auto button = std::make_shared<Button>(Rect { 0, 0, 44, 44 });
    button->setAccessibilityIdentifier(identifier);
    if (!image.empty())
        button->setImage(Image::imageNamed(image));
    return button;
}

// Labels get white text in the system font, for use on the dark panels.
std::shared_ptr<Label> makeLabel(const std::string& identifier, double size, TextAlignment alignment)
{
    auto label = std::make_shared<Label>();
    label->setAccessibilityIdentifier(identifier);
    label->setFont(Font::systemFontOfSize(size));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(alignment);
    return label;
}

// The top panel sits right under the 44-point navigation bar, and the control panel is pinned to
// the bottom edge of the root view.
constexpr double kNavigationBarHeight = 64;
constexpr double kTopPanelHeight = 52;
constexpr double kControlPanelHeight = 100;

} // namespace

// Redraws the carousel when a thumbnail arrives in one of its items.
class YCAVPlayerViewController::ThumbnailDelegate final : public YZAsyncImageLoadOperationDelegate {
public:
    // Holds the carousel weakly, so the shared delegate never keeps the carousel alive.
    explicit ThumbnailDelegate(std::weak_ptr<CoverFlowView> flow)
        : m_flow(std::move(flow))
    {
    }
    // Does nothing once the carousel has been released.
    void willImageLoad() override
    {
        if (const auto flow = m_flow.lock())
            flow->setNeedsDisplay();
    }

private:
    std::weak_ptr<CoverFlowView> m_flow;
};

// Pairs the queue with the platform media player, then defers to the controller-taking overload.
std::shared_ptr<YCAVPlayerViewController> YCAVPlayerViewController::make(std::vector<YCAVPlayerVideo> videos, int startIndex)
{
    return make(YCAVPlayerController::make(std::move(videos), startIndex, platform::media::makeMediaPlayer()));
}

// A null controller yields a null screen. The delegate is attached only after make_shared, because
// the screen cannot hand out a shared pointer to itself during construction.
std::shared_ptr<YCAVPlayerViewController> YCAVPlayerViewController::make(std::unique_ptr<YCAVPlayerController> controller)
{
    if (!controller)
        return nullptr;
    auto screen = std::make_shared<YCAVPlayerViewController>(std::move(controller));
    screen->m_player->setDelegate(std::static_pointer_cast<YCAVPlayerControllerDelegate>(screen));
    return screen;
}

// Only stores the controller and names the storyboard; views come later from loadView.
YCAVPlayerViewController::YCAVPlayerViewController(std::unique_ptr<YCAVPlayerController> controller)
    : m_player(std::move(controller))
{
    setStoryboard({}, "YCPlayerViewController");
}

// Detaches the delegate before stop(), so any reports raised while stopping never reach this
// screen. It also clears the carousel callbacks.
YCAVPlayerViewController::~YCAVPlayerViewController()
{
    m_player->setDelegate({});
    m_player->stop();
    if (m_coverFlows) {
        m_coverFlows->setDidEndScrolling({});
        m_coverFlows->setDidSelectItem({});
    }
}

// Requires the screen to be owned by a shared_ptr, as make() ensures; otherwise shared_from_this
// throws bad_weak_ptr.
std::shared_ptr<YCAVPlayerViewController> YCAVPlayerViewController::self()
{
    return std::static_pointer_cast<YCAVPlayerViewController>(shared_from_this());
}

// Checks every queue entry by videoID, not just the current one, and skips entries that have no
// video. The cache uses this answer before deleting a file.
bool YCAVPlayerViewController::isPlayingVideo(const KNVideo& video) const
{
    const auto id = video.videoID();
    for (const auto& entry : m_player->videos()) {
        if (entry.video && entry.video->videoID() == id)
            return true;
    }
    return false;
}

void YCAVPlayerViewController::stopAndDismiss()
{
    // The speed-up ends first: ending it sets the rate, which a stopped player must keep.
    cancelTimerToSpeedUp();
    // Setting m_stopped before stop() matters: the state report that stop() triggers then leaves
    // the now-playing state alone, and later rate changes are skipped.
    m_stopped = true;
    m_player->stop();
    endTimerToHideControls();
    platform::media::NowPlayingInfoCenter::defaultCenter().setPlaybackState(platform::media::NowPlayingState::Stopped);
    // Holding a strong pointer keeps the screen alive while it is handed to its dismisser.
    auto me = self();
    playerTabBarController([&](YCTabBarController& tabBar) { tabBar.dismissPlayer(me); }, [&] {
        if (presentingViewController())
            presentingViewController()->dismissViewControllerAnimated(true);
    });
}

// m_tabBar is weak and is set in viewWillAppear only when the presenter is a tab bar controller;
// without it, the fallback closure runs.
void YCAVPlayerViewController::playerTabBarController(const std::function<void(YCTabBarController&)>& withTabBar,
    const std::function<void()>& otherwise)
{
    if (const auto tabBar = m_tabBar.lock())
        withTabBar(*tabBar);
    else
        otherwise();
}

void YCAVPlayerViewController::playOrPause()
{
    // Any state other than playing, such as paused or stopped, leads to play().
    if (m_player->state() == YCAVPlayerController::StatePlaying)
        m_player->pause();
    else
        m_player->play();
}

void YCAVPlayerViewController::play()
{
    m_player->play();
}

void YCAVPlayerViewController::pause()
{
    m_player->pause();
}

void YCAVPlayerViewController::next()
{
    m_player->next();
}

void YCAVPlayerViewController::prev()
{
    m_player->prev();
}

std::string YCAVPlayerViewController::numberedTitle() const
{
    // The number is 1-based; index 0 with the title "Intro" gives "1. Intro".
    return formatted("%d. %@", m_player->currIndex() + 1, m_player->currVideo().title);
}

std::string YCAVPlayerViewController::promptText() const
{
    return m_promptLabel ? m_promptLabel->text() : std::string();
}

// Does nothing before the views exist. The format may carry padding, as the rotation handler's
// does.
void YCAVPlayerViewController::setPrompt(const std::string& format)
{
    if (m_promptLabel)
        m_promptLabel->setText(formatted(format.c_str(), m_player->currIndex() + 1, m_player->currVideo().title));
}

int YCAVPlayerViewController::orientationLocked() const
{
    // Returns -1 when nothing is stored, otherwise the stored orientation value.
    const auto value = Preferences::objectForKey(keys::kOrientationLocked);
    return value.isNone() ? -1 : int(value.integerValue());
}

void YCAVPlayerViewController::loadView()
{
    // The root fills the main screen. buildViews adds subviews in stacking order: player at the
    // bottom, then the panels, then the carousel on top.
    auto root = std::make_shared<View>(Screen::mainScreen().bounds());
    root->setBackgroundColor(Color::black());
    setView(root);
    buildViews();
}

// Only creates and nests views. Their frames come from viewWillLayoutSubviews, and their titles
// and actions from viewDidLoad and setupUIControls.
void YCAVPlayerViewController::buildViews()
{
    const auto root = view();
    m_playerContainer = std::make_shared<View>();
    m_playerContainer->setBackgroundColor(Color::black());
    root->addSubview(m_playerContainer);

    // Every panel is 60% opaque black, so the picture shows through.
    const Color panel = Color::rgba(0, 0, 0, 0.6);
    m_navigationBar = std::make_shared<View>();
    m_navigationBar->setBackgroundColor(panel);
    m_navigationBar->setAccessibilityIdentifier("PlayerNavigationBar");
    m_doneButton = makeButton("PlayerDone", "");
    m_hideButton = makeButton("PlayerHide", "");
    m_promptLabel = makeLabel("PlayerPrompt", 14, TextAlignment::Center);
    m_promptLabel->setNumberOfLines(2);
    // The casts to View make the three different widget types fit one initializer list.
    for (const auto& v : { std::static_pointer_cast<View>(m_doneButton), std::static_pointer_cast<View>(m_hideButton), std::static_pointer_cast<View>(m_promptLabel) })
        m_navigationBar->addSubview(v);
    root->addSubview(m_navigationBar);

    m_topPanel = std::make_shared<View>();
    m_topPanel->setBackgroundColor(panel);
    m_timeSlider = std::make_shared<ScrubbingSlider>();
    m_timeSlider->setAccessibilityIdentifier("PlayerTimeSlider");
    m_timeElapsedLabel = makeLabel("PlayerTimeElapsed", 12, TextAlignment::Right);
    m_timeRemainingLabel = makeLabel("PlayerTimeRemaining", 12, TextAlignment::Left);
    m_scrubbingRateLabel = makeLabel("PlayerScrubbingRate", 12, TextAlignment::Center);
    // Stays hidden until a scan or a scrub shows it.
    m_scrubbingRateLabel->setHidden(true);
    for (const auto& v : { std::static_pointer_cast<View>(m_timeSlider), std::static_pointer_cast<View>(m_timeElapsedLabel),
             std::static_pointer_cast<View>(m_timeRemainingLabel), std::static_pointer_cast<View>(m_scrubbingRateLabel) })
        m_topPanel->addSubview(v);
    root->addSubview(m_topPanel);

    m_controlPanel = std::make_shared<View>();
    m_controlPanel->setBackgroundColor(panel);
    m_playButton = makeButton("PlayerPlay", "av_play");
    // In the selected state the play button shows the pause image; syncButtons selects it while
    // the player is playing.
    m_playButton->setImage(Image::imageNamed("av_pause"), ControlStateSelected);
    m_rewindButton = makeButton("PlayerRewind", "av_rewind");
    m_forwardButton = makeButton("PlayerForward", "av_forward");
    m_repeatButton = makeButton("PlayerRepeat", "repeat");
    m_shuffleButton = makeButton("PlayerShuffle", "shuffle");
    m_orientationLockButton = makeButton("PlayerOrientationLock", "orientation_lock");
    m_orientationLockButton->setImage(Image::imageNamed("orientation_lock_selected"), ControlStateSelected);
    m_carouselButton = makeButton("PlayerCarousel", "carousel");
    m_volumnControl = std::make_shared<Slider>();
    m_volumnControl->setAccessibilityIdentifier("PlayerVolume");
    for (const auto& v : { m_playButton, m_rewindButton, m_forwardButton, m_repeatButton, m_shuffleButton, m_orientationLockButton, m_carouselButton })
        m_controlPanel->addSubview(v);
    m_controlPanel->addSubview(m_volumnControl);
    root->addSubview(m_controlPanel);

    // The carousel container starts below the bottom edge; layoutCarousel slides it in.
    m_coverFlowsContainer = std::make_shared<View>();
    m_coverFlowsContainer->setBackgroundColor(Color::black());
    m_coverFlowsContainer->setAccessibilityIdentifier("PlayerCarouselContainer");
    m_coverFlows = std::make_shared<CoverFlowView>();
    m_coverFlows->setAccessibilityIdentifier("PlayerCoverFlows");
    m_coverFlowsNumber = makeLabel("PlayerCoverFlowsNumber", 13, TextAlignment::Left);
    m_coverFlowsTitle = makeLabel("PlayerCoverFlowsTitle", 13, TextAlignment::Center);
    m_coverFlowsContainer->addSubview(m_coverFlows);
    m_coverFlowsContainer->addSubview(m_coverFlowsNumber);
    m_coverFlowsContainer->addSubview(m_coverFlowsTitle);
    root->addSubview(m_coverFlowsContainer);
}

void YCAVPlayerViewController::viewDidLoad()
{
    // Runs after loadView, so every view exists. The player's picture view has to be inside the
    // container before setupUIControls attaches gestures to it.
    m_doneButton->setTitle(localized("Done"));
    m_hideButton->setTitle(localized("Hide"));
    setPrompt("%d. %@");
    m_playerContainer->addSubview(m_player->view());
    syncButtons();
    observeNotifications();
    setupUIControls();
    updateNowPlayingInfo();
}

void YCAVPlayerViewController::setupUIControls()
{
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    // Turns a member-function pointer into a control action that holds the screen weakly; a
    // control firing after the screen is gone does nothing.
    auto on = [weak](void (YCAVPlayerViewController::*handler)()) {
        return [weak, handler](Control&) {
            if (const auto me = weak.lock())
                ((*me).*handler)();
        };
    };
    m_timeSlider->setThumbImage(Image::imageNamed("av_player_slider_thumb"));
    // Shuffle is enabled only when the queue has at least two entries.
    m_shuffleButton->setEnabled(m_player->videos().size() >= 2);
    m_navigationBar->setClipsToBounds(false);
    m_scrubbingRateLabel->setText("Hi-Speed Scrubbing");
    // Shows the lock as selected whenever any orientation is stored.
    m_orientationLockButton->setSelected(orientationLocked() != -1);
    m_volumnControl->setValue(m_player->avPlayer()->volume());

    m_doneButton->addAction(on(&YCAVPlayerViewController::tapOnDone), ControlEventTouchUpInside);
    m_hideButton->addAction(on(&YCAVPlayerViewController::tapOnHide), ControlEventTouchUpInside);
    m_playButton->addAction(on(&YCAVPlayerViewController::tapOnPlay), ControlEventTouchUpInside);
    m_repeatButton->addAction(on(&YCAVPlayerViewController::tapOnRepeat), ControlEventTouchUpInside);
    m_shuffleButton->addAction(on(&YCAVPlayerViewController::tapOnShuffle), ControlEventTouchUpInside);
    m_carouselButton->addAction(on(&YCAVPlayerViewController::showCarousel), ControlEventTouchUpInside);
    m_orientationLockButton->addAction(on(&YCAVPlayerViewController::tapOnOrientationLock), ControlEventTouchUpInside);
    // On both buttons, touch down starts the tap-or-hold timer, and release outside or cancel only
    // ends scanning. The release-inside actions below decide whether the touch was a step.
    for (const auto& button : { m_rewindButton, m_forwardButton }) {
        button->addAction(on(&YCAVPlayerViewController::touchDownForwardOrRewind), ControlEventTouchDown);
        button->addAction(on(&YCAVPlayerViewController::touchUpForwardOrRewind), ControlEventTouchUpOutside | ControlEventTouchCancel);
    }
    m_rewindButton->addAction([weak](Control&) { if (const auto me = weak.lock()) me->tapOnRewindOrForward(false); }, ControlEventTouchUpInside);
    m_forwardButton->addAction([weak](Control&) { if (const auto me = weak.lock()) me->tapOnRewindOrForward(true); }, ControlEventTouchUpInside);
    m_timeSlider->addAction(on(&YCAVPlayerViewController::beginScrubbing), ControlEventTouchDown);
    m_timeSlider->addAction(on(&YCAVPlayerViewController::scrubberValueChanged), ControlEventValueChanged);
    // Release inside, release outside and cancel all end a scrub.
    m_timeSlider->addAction(on(&YCAVPlayerViewController::endScrubbing), ControlEventTouchUpInside | ControlEventTouchUpOutside | ControlEventTouchCancel);
    // Sets the player volume from the slider and posts the volume notification. This screen's own
    // observer of that notification then restarts the hide countdown.
    m_volumnControl->addAction([weak](Control& sender) {
        if (const auto me = weak.lock()) {
            me->m_player->avPlayer()->setVolume(float(static_cast<Slider&>(sender).value()));
            platform::NotificationCenter::defaultCenter().post(kSystemVolumeDidChangeNotification, me.get());
        }
    }, ControlEventValueChanged);

    // The carousel: an item per entry, its picture from the thumbnail loader.
    const bool pad = isPad();
    m_coverFlows->setItemSize(pad ? Size { 240, 180 } : Size { 160, 120 });
    m_coverFlows->setItemBackgroundColor(Color::lightGrey());
    m_coverFlows->setNumberOfItems(int(m_player->videos().size()));
    m_thumbnailDelegate = std::make_shared<ThumbnailDelegate>(m_coverFlows);
    // Item i shows queue entry i. Entries without a thumbnail URL keep the light-grey item
    // background.
    for (int i = 0; i < m_coverFlows->numberOfItems(); ++i) {
        const auto& url = m_player->videos()[std::size_t(i)].thumbnailUrl;
        if (!url.empty())
            YZAsyncImageLoadQueue::loadImageView(m_coverFlows->itemView(i), url, false, m_thumbnailDelegate, nullptr);
    }
    // Scrolling only updates the number and title labels; selecting an item plays that entry.
    m_coverFlows->setDidEndScrolling([weak](int index) {
        if (const auto me = weak.lock())
            me->showCarouselEntry(index);
    });
    m_coverFlows->setDidSelectItem([weak](int index) {
        if (const auto me = weak.lock())
            me->m_player->playVideoAtIndex(index);
    });

    // Gestures on the picture: one tap toggles the controls, two the scaling.
    const auto picture = m_player->view();
    auto doubleTap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (const auto me = weak.lock())
            me->m_player->toggleScalingMode();
    });
    doubleTap->setNumberOfTapsRequired(2);
    auto singleTap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (const auto me = weak.lock())
            me->singleTapOnPlayer();
    });
    // The single tap waits for the double tap to fail, so a double tap does not also toggle the
    // controls.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    auto swipeUp = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer&) {
        // Each swipe acts only when the carousel is in the opposite state.
        if (const auto me = weak.lock(); me && !me->m_showCoverFlows)
            me->showCarousel();
    });
    swipeUp->setDirection(SwipeDirectionUp);
    auto swipeDown = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer&) {
        if (const auto me = weak.lock(); me && me->m_showCoverFlows)
            me->hideCarousel();
    });
    swipeDown->setDirection(SwipeDirectionDown);
    picture->addGestureRecognizer(singleTap);
    picture->addGestureRecognizer(doubleTap);
    picture->addGestureRecognizer(swipeUp);
    picture->addGestureRecognizer(swipeDown);
}

void YCAVPlayerViewController::observeNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    // Another player announcing playback pauses this one. This screen's own announcement, sent
    // from viewWillAppear with itself as the object, is ignored.
    m_observers.push_back(center.addObserver(kYCPlaybackWillPlayNotification, [weak](const platform::Notification& n) {
        const auto me = weak.lock();
        if (me && n.object != me.get())
            me->pause();
    }));
    m_observers.push_back(center.addObserver(kSystemVolumeDidChangeNotification, [weak](const platform::Notification&) {
        if (const auto me = weak.lock())
            me->resetTimerToHideControls();
    }));
    m_observers.push_back(center.addObserver(kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
        const auto me = weak.lock();
        // Resumes only if the player was playing and the setting allows background playback.
        if (!me || me->m_player->state() != YCAVPlayerController::StatePlaying || !YCSettings::allowBackgroundLocalVideo())
            return;
        // The platform pauses playback on the way to the background; play on after it.
        me->m_resumeInBackground = Timer(platform::RunLoop::main(), seconds(0.2), Timer::Repeats::No, [weak] {
            if (const auto again = weak.lock())
                again->m_player->play();
        });
    }));
}

void YCAVPlayerViewController::viewWillAppear(bool)
{
    // Announces playback first, so other screens pause, then registers this screen as the active
    // player.
    platform::NotificationCenter::defaultCenter().post(kYCPlaybackWillPlayNotification, this);
    YCActivePlayer::set(std::static_pointer_cast<YCPlayback>(self()));
    // The store asks the player on screen before it deletes a video file.
    if (const auto& cache = StoreServices::shared().cache)
        cache->setPlayingVideoQuery(std::static_pointer_cast<const PlayingVideoQuery>(self()));
    // Remembers the presenting tab bar for later dismissal; other presenters leave m_tabBar
    // unchanged.
    if (const auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(presentingViewController()))
        m_tabBar = tabBar;
    showControls();
}

void YCAVPlayerViewController::viewDidAppear(bool)
{
    if (auto* window = view()->window()) {
        // The key handler lives only while the screen is shown and is removed in
        // viewWillDisappear. Once the screen is gone the handler returns false, so the key is not
        // consumed.
        window->setKeyHandler([weak = std::weak_ptr<YCAVPlayerViewController>(self())](Key key, unsigned modifiers) {
            const auto me = weak.lock();
            return me && me->handleKey(key, modifiers);
        });
    }
}

void YCAVPlayerViewController::viewWillDisappear(bool)
{
    // Ending any scan here also restores normal rate, unless the player was stopped.
    endTimerToHideControls();
    cancelTimerToSpeedUp();
    if (auto* window = view()->window())
        window->setKeyHandler({});
}

bool YCAVPlayerViewController::handleKey(Key key, unsigned modifiers)
{
    // Keys with any modifier pass through unhandled.
    if (modifiers != KeyModifierNone)
        return false;
    const double now = m_player->currentTime();
    const double duration = m_player->duration();
    auto seekTo = [&](double seconds) {
        // Clamps to the range 0 to duration. At 3 s, Left gives -2, which becomes 0; with a 100 s
        // duration at 97 s, L gives 107, which becomes 100. An unknown duration (0 or less) is
        // clamped only at zero.
        seconds = std::max(0.0, duration > 0 ? std::min(seconds, duration) : seconds);
        m_player->setCurrentTime(seconds);
        // Updates the slider and time labels at once rather than waiting for the next time report.
        playerControllerDidChangeCurrentTime(*m_player, seconds);
    };
    // The volume is read once before the switch, so each key adjusts it from this value.
    const float volume = m_player->avPlayer()->volume();
    switch (key) {
    case Key::Space:
    case Key::K:
        playOrPause();
        break;
    case Key::Left:
        seekTo(now - 5);
        break;
    case Key::Right:
        seekTo(now + 5);
        break;
    case Key::J:
        seekTo(now - 10);
        break;
    case Key::L:
        seekTo(now + 10);
        break;
    case Key::Home:
        seekTo(0);
        break;
    case Key::End:
        // End does nothing while the duration is unknown.
        if (duration > 0)
            seekTo(duration);
        break;
    case Key::Up:
        setVolumeFromKeys(volume + 0.05f);
        break;
    case Key::Down:
        setVolumeFromKeys(volume - 0.05f);
        break;
    case Key::M:
        // Mute remembers the current volume. Unmute restores it, or uses full volume if nothing
        // was stored.
        if (volume > 0.0f) {
            m_volumeBeforeMute = volume;
            setVolumeFromKeys(0.0f);
        } else {
            setVolumeFromKeys(m_volumeBeforeMute > 0.0f ? m_volumeBeforeMute : 1.0f);
        }
        break;
    default:
        return false;
    }
    // Every handled key brings the controls back and restarts their countdown.
    showControls();
    return true;
}

void YCAVPlayerViewController::setVolumeFromKeys(float volume)
{
    // Rounds to hundredths, then clamps to 0 to 1. For example, 0.97 + 0.05 = 1.02 becomes 1.0,
    // and float drift such as 0.35000002 becomes 0.35.
    volume = std::clamp(std::round(volume * 100.0f) / 100.0f, 0.0f, 1.0f);
    m_player->avPlayer()->setVolume(volume);
    m_volumnControl->setValue(volume);
    // Keeps the slider in step, and through the notification restarts the hide countdown.
    platform::NotificationCenter::defaultCenter().post(kSystemVolumeDidChangeNotification, this);
}

void YCAVPlayerViewController::viewWillLayoutSubviews()
{
    const Rect b = view()->bounds();
    // The layout stacks a 44-point navigation bar at y 20, the top panel at y 64, and the control
    // panel across the bottom 100 points.
    const double top = 20; // below the status bar
    m_playerContainer->setFrame(b);
    m_player->view()->setFrame(m_playerContainer->bounds());

    m_navigationBar->setFrame({ 0, top, b.width(), kNavigationBarHeight - 20 + 20 });
    m_doneButton->setFrame({ 6, 0, 64, 44 });
    m_hideButton->setFrame({ b.width() - 70, 0, 64, 44 });
    m_promptLabel->setFrame({ 74, 0, b.width() - 148, 44 });
    m_navigationBar->setFrame({ 0, top, b.width(), 44 });

    m_topPanel->setFrame({ 0, top + 44, b.width(), kTopPanelHeight });
    m_timeElapsedLabel->setFrame({ 0, 4, 56, 24 });
    // The slider leaves 60 points on each side for the elapsed and remaining labels.
    m_timeSlider->setFrame({ 60, 2, b.width() - 120, 28 });
    m_timeRemainingLabel->setFrame({ b.width() - 56, 4, 56, 24 });
    m_scrubbingRateLabel->setFrame({ 60, 30, b.width() - 120, 18 });

    m_controlPanel->setFrame({ 0, b.height() - kControlPanelHeight, b.width(), kControlPanelHeight });
    // Five buttons sit in equal columns, each centred. On a 320-point width, step is 64 and button
    // i starts at x = 64i + 10.
    const double row = 8, step = b.width() / 5;
    const std::shared_ptr<Button> rowButtons[] = { m_repeatButton, m_rewindButton, m_playButton, m_forwardButton, m_shuffleButton };
    for (int i = 0; i < 5; ++i)
        rowButtons[i]->setFrame({ step * i + (step - 44) / 2, row, 44, 44 });
    // The second row starts 56 points into the panel: lock on the left, volume slider in the
    // middle, carousel button on the right.
    m_orientationLockButton->setFrame({ 8, 56, 40, 40 });
    m_volumnControl->setFrame({ 56, 61, b.width() - 112, 30 });
    m_carouselButton->setFrame({ b.width() - 48, 56, 40, 40 });
    layoutCarousel();
}

void YCAVPlayerViewController::layoutCarousel()
{
    const Rect b = view()->bounds();
    const double height = isPad() ? 240 : 160;
    // The container's y switches between the bottom edge (off screen) and the bottom edge minus
    // its height. Callers run this inside an animation block, so the carousel slides.
    m_coverFlowsContainer->setFrame({ 0, m_showCoverFlows ? b.height() - height : b.height(), b.width(), height });
    m_coverFlowsNumber->setFrame({ 8, 2, 60, 20 });
    m_coverFlowsTitle->setFrame({ 68, 2, b.width() - 136, 20 });
    // The top 22 points of the container hold the number and title labels.
    m_coverFlows->setFrame({ 0, 22, b.width(), height - 22 });
}

unsigned YCAVPlayerViewController::supportedInterfaceOrientations() const
{
    const int locked = orientationLocked();
    // A lock value in the range Portrait to LandscapeRight gives the single-bit mask 1 << locked.
    // Any other value, including -1, falls back to the defaults below.
    if (locked >= int(InterfaceOrientation::Portrait) && locked <= int(InterfaceOrientation::LandscapeRight))
        return 1u << locked;
    // Pads allow every orientation; other devices allow every one except upside-down.
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskAll & ~InterfaceOrientationMaskPortraitUpsideDown;
}

void YCAVPlayerViewController::didRotateFromInterfaceOrientation(InterfaceOrientation from)
{
    // Pads the prompt with a space on each side when the rotation started from landscape.
    setPrompt(isLandscape(from) ? " %d. %@ " : "%d. %@");
}

void YCAVPlayerViewController::syncButtons()
{
    // The guard covers controller reports that arrive before the views are built.
    if (m_playButton)
        m_playButton->setSelected(m_player->state() == YCAVPlayerController::StatePlaying);
}

void YCAVPlayerViewController::updateNowPlayingInfo()
{
    platform::media::NowPlayingInfo info;
    info.title = numberedTitle();
    info.artist = m_player->currVideo().author;
    info.albumTrackNumber = m_player->currIndex() + 1;
    info.albumTrackCount = int(m_player->videos().size());
    info.duration = m_player->duration();
    const auto& thumbnail = m_player->currVideo().thumbnailUrl;
    if (thumbnail.rfind("file://", 0) == 0)
        info.artworkPath = thumbnail.substr(7);
    else if (!thumbnail.empty() && thumbnail.front() == '/')
        info.artworkPath = thumbnail;
    else
        info.artworkUrl = thumbnail;
    auto& center = platform::media::NowPlayingInfoCenter::defaultCenter();
    center.setNowPlayingInfo(info);
    // Also hands the system center the player itself.
    center.setPlayer(m_player->avPlayer());
}

// Controls.

void YCAVPlayerViewController::showControls()
{
    // The volume slider is shown before the fade-in. The hide countdown starts only when the fade
    // completes. m_statusBarHidden doubles as the controls-hidden flag that singleTapOnPlayer
    // reads.
    m_volumnControl->setHidden(false);
    m_statusBarHidden = false;
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    View::animateWithDuration(0.25, [this] {
        m_navigationBar->setAlpha(1);
        m_topPanel->setAlpha(1);
        m_controlPanel->setAlpha(1);
    }, [weak](bool) {
        if (const auto me = weak.lock())
            me->startTimerToHideControls();
    });
    view()->setNeedsLayout();
}

void YCAVPlayerViewController::hideControls()
{
    // The flag is set only while the view is in a window, so a hide before the screen appears
    // leaves the next tap hiding rather than showing.
    if (view()->window())
        m_statusBarHidden = true;
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    View::animateWithDuration(0.25, [this] {
        m_navigationBar->setAlpha(0);
        m_topPanel->setAlpha(0);
        m_controlPanel->setAlpha(0);
    }, [weak](bool) {
        // The volume slider is hidden only once the fade-out finishes.
        if (const auto me = weak.lock())
            me->m_volumnControl->setHidden(true);
    });
    endTimerToHideControls();
}

void YCAVPlayerViewController::startTimerToHideControls()
{
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    // Assignment replaces any running countdown, so each call restarts the full
    // kHideControlsDelay.
    m_timerHideControls = Timer(platform::RunLoop::main(), seconds(kHideControlsDelay), Timer::Repeats::No, [weak] {
        if (const auto me = weak.lock())
            me->hideControls();
    });
}

void YCAVPlayerViewController::endTimerToHideControls()
{
    m_timerHideControls.invalidate();
}

void YCAVPlayerViewController::resetTimerToHideControls()
{
    // Restarts only a countdown that is running. While it is ended, for example during a scan or a
    // scrub, the controls stay until the gesture finishes.
    if (m_timerHideControls.isValid())
        startTimerToHideControls();
}

void YCAVPlayerViewController::singleTapOnPlayer()
{
    // A tap first closes an open carousel, then toggles the controls.
    if (m_showCoverFlows)
        hideCarousel();
    if (m_statusBarHidden)
        showControls();
    else
        hideControls();
}

// Buttons.

void YCAVPlayerViewController::tapOnDone()
{
    // Done stops playback and dismisses, exactly as the end of the playlist does.
    stopAndDismiss();
}

void YCAVPlayerViewController::tapOnHide()
{
    auto me = self();
    // Unlike Done, this never calls stop on the player; it only hands the screen to the tab bar or
    // dismisses it.
    playerTabBarController([&](YCTabBarController& tabBar) { tabBar.hidePlayerInBackground(me); }, [&] {
        if (presentingViewController())
            presentingViewController()->dismissViewControllerAnimated(true);
    });
}

void YCAVPlayerViewController::tapOnPlay()
{
    resetTimerToHideControls();
    playOrPause();
}

void YCAVPlayerViewController::tapOnRepeat()
{
    resetTimerToHideControls();
    // Repeat and shuffle exclude each other: shuffle is reset to 0 before repeat advances.
    m_player->setShuffleMode(0);
    m_player->incrementRepeatMode();
}

void YCAVPlayerViewController::tapOnShuffle()
{
    resetTimerToHideControls();
    // Repeat is reset to 0 before shuffle advances.
    m_player->setRepeatMode(0);
    m_player->incrementShuffleMode();
}

void YCAVPlayerViewController::tapOnOrientationLock()
{
    // Toggles between storing the current interface orientation and -1. The button then reads back
    // what was stored.
    if (orientationLocked() == -1)
        Preferences::setInteger(int(interfaceOrientation()), keys::kOrientationLocked);
    else
        Preferences::setInteger(-1, keys::kOrientationLocked);
    m_orientationLockButton->setSelected(orientationLocked() != -1);
    resetTimerToHideControls();
}

// Rewind and forward: a tap steps through the queue, holding scans.

void YCAVPlayerViewController::touchDownForwardOrRewind()
{
    // The controls stay while a button is held. If the button is released before kSpeedUpDelay,
    // tapOnRewindOrForward finds this timer still valid and steps instead.
    endTimerToHideControls();
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    m_timerToSpeedUp = Timer(platform::RunLoop::main(), seconds(kSpeedUpDelay), Timer::Repeats::No, [weak] {
        if (const auto me = weak.lock())
            me->firedTimerToSpeedUp();
    });
}

void YCAVPlayerViewController::firedTimerToSpeedUp()
{
    // Invalidating first means a later release inside is no longer seen as a tap.
    m_timerToSpeedUp.invalidate();
    // The direction comes from whichever button is still tracking; rewind uses a negative rate. If
    // neither is tracking, the rate is left unchanged, but the doubling timer still starts.
    if (m_rewindButton->tracking())
        m_player->setCurrentRate(-kScanRate);
    else if (m_forwardButton->tracking())
        m_player->setCurrentRate(kScanRate);
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    // Repeats every kDoubleRateInterval until cancelTimerToSpeedUp invalidates it.
    m_timerToDoubleRate = Timer(platform::RunLoop::main(), seconds(kDoubleRateInterval), Timer::Repeats::Yes, [weak] {
        if (const auto me = weak.lock())
            me->firedTimerToDoubleRate();
    });
    showScanningRate(m_player->currentRate());
    // The slider is disabled during a scan, so the user cannot scrub at the same time.
    m_timeSlider->setEnabled(false);
}

void YCAVPlayerViewController::firedTimerToDoubleRate()
{
    const float rate = m_player->currentRate();
    // The check happens before doubling, so the final rate can overshoot the limit. With a limit
    // of 10, a rate of 8 becomes 16, and doubling then stops.
    if (std::abs(rate) < kMaxScanRate) {
        m_player->setCurrentRate(rate * 2);
        showScanningRate(rate * 2);
    }
}

void YCAVPlayerViewController::showScanningRate(float rate)
{
    // Truncates to an integer, so -4.0 is shown as "-4x".
    m_scrubbingRateLabel->setText(std::to_string(int(rate)) + "x");
    m_scrubbingRateLabel->setHidden(false);
}

void YCAVPlayerViewController::tapOnRewindOrForward(bool forward)
{
    startTimerToHideControls();
    // A still-pending speed-up timer means the button was released before scanning began.
    if (m_timerToSpeedUp.isValid()) {
        // Released within the delay: a step, not a scan.
        m_timerToSpeedUp.invalidate();
        forward ? m_player->next() : m_player->prev();
        // If the step ended the playlist, stopAndDismiss has already run and set m_stopped, so the
        // rest is skipped.
        if (m_stopped)
            return;
    }
    // After a scan, this restores normal rate and hides the rate label.
    cancelTimerToSpeedUp();
}

void YCAVPlayerViewController::touchUpForwardOrRewind()
{
    startTimerToHideControls();
    // A release outside or a cancel never steps; it only ends any scan.
    cancelTimerToSpeedUp();
}

void YCAVPlayerViewController::cancelTimerToSpeedUp()
{
    m_timerToSpeedUp.invalidate();
    m_timerToDoubleRate.invalidate();
    // A stopped player is never restarted here. The rate goes back to 1 while time is observed;
    // otherwise play() starts it.
    if (!m_stopped) {
        // Normal playing, also after a pause; the position reports start again with it.
        if (m_player->isObservingTime())
            m_player->setCurrentRate(1.0f);
        else
            m_player->play();
    }
    // The label guard covers calls made before the views exist.
    if (m_scrubbingRateLabel) {
        m_scrubbingRateLabel->setText("");
        m_scrubbingRateLabel->setHidden(true);
        m_timeSlider->setEnabled(true);
    }
}

// The time slider.

void YCAVPlayerViewController::showTimes(double elapsed, double remaining)
{
    m_timeElapsedLabel->setText(wholeSeconds(elapsed));
    m_timeRemainingLabel->setText(wholeSeconds(remaining));
}

void YCAVPlayerViewController::playerControllerDidChangeCurrentTime(YCAVPlayerController&, double t)
{
    // Reports are ignored while scrubbing, so the slider does not jump under the finger.
    if (m_scrubbing || !m_timeSlider)
        return;
    const double duration = m_player->duration();
    // The slider holds a fraction of the duration: t 30 with duration 120 gives 0.25 and 90 s
    // remaining. An unknown duration gives 0.
    m_timeSlider->setValue(duration > 0 ? t / duration : 0);
    showTimes(t, duration - t);
    auto& center = platform::media::NowPlayingInfoCenter::defaultCenter();
    // Refreshes the now-playing info once the reported duration differs from the published one,
    // for example when it becomes known after loading.
    if (center.nowPlayingInfo() && center.nowPlayingInfo()->duration != duration)
        updateNowPlayingInfo();
}

void YCAVPlayerViewController::beginScrubbing()
{
    endTimerToHideControls();
    // m_scrubbing mutes time reports, and rate 0 freezes the picture while the finger moves.
    m_scrubbing = true;
    m_player->setCurrentRate(0);
    // The prompt is borrowed for a hint until endScrubbing restores the title.
    m_promptLabel->setText("Slide your finger down to adjust scrubbing rate");
    m_scrubbingRateLabel->setText("Hi-Speed Scrubbing");
    m_scrubbingRateLabel->setHidden(false);
}

void YCAVPlayerViewController::scrubberValueChanged()
{
    const double v = m_timeSlider->value();
    const double d = m_player->duration();
    // Seeks as the finger moves: value 0.5 with duration 200 goes to 100 s, with 100 s remaining.
    m_player->setCurrentTime(v * d);
    showTimes(v * d, (1 - v) * d);
    const double s = m_timeSlider->scrubbingSpeed();
    // Speed thresholds: 1 or more is hi-speed, 0.5 half, 0.25 quarter, and anything lower is fine;
    // for example, 0.3 shows "Quarter-Speed Scrubbing".
    m_scrubbingRateLabel->setText(s >= 1.0 ? "Hi-Speed Scrubbing" : s >= 0.5 ? "Half-Speed Scrubbing" : s >= 0.25 ? "Quarter-Speed Scrubbing" : "Fine Scrubbing");
}

void YCAVPlayerViewController::endScrubbing()
{
    startTimerToHideControls();
    m_scrubbing = false;
    // Seeks once more from the final slider value before normal speed resumes.
    m_player->setCurrentTime(m_timeSlider->value() * m_player->duration());
    if (m_player->isObservingTime())
        m_player->setCurrentRate(1.0f);
    else
        m_player->play();
    setPrompt("%d. %@");
    m_scrubbingRateLabel->setHidden(true);
}

// The carousel.

void YCAVPlayerViewController::showCarousel()
{
    // The controls fade out over 0.2 s. Only when that finishes does m_showCoverFlows become true
    // and the carousel slide up over 0.25 s, so the swipe-up guard does not block a second call
    // during the fade.
    endTimerToHideControls();
    updateCarousel();
    m_statusBarHidden = true;
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    View::animateWithDuration(0.2, [this] {
        m_navigationBar->setAlpha(0);
        m_topPanel->setAlpha(0);
        m_controlPanel->setAlpha(0);
    }, [weak](bool) {
        const auto me = weak.lock();
        if (!me)
            return;
        me->m_showCoverFlows = true;
        View::animateWithDuration(0.25, [weak] {
            if (const auto again = weak.lock())
                again->layoutCarousel();
        });
    });
}

void YCAVPlayerViewController::hideCarousel()
{
    // The flag is cleared at once, and layoutCarousel then slides the container back below the
    // bottom edge.
    m_showCoverFlows = false;
    const auto weak = std::weak_ptr<YCAVPlayerViewController>(self());
    View::animateWithDuration(0.25, [weak] {
        if (const auto me = weak.lock())
            me->layoutCarousel();
    });
}

void YCAVPlayerViewController::updateCarousel()
{
    if (!m_coverFlows)
        return;
    // Scrolls to the playing entry and shows its number and title.
    m_coverFlows->scrollToItemAtIndex(m_player->currIndex());
    showCarouselEntry(m_player->currIndex());
}

void YCAVPlayerViewController::showCarouselEntry(int index)
{
    // Ignores out-of-range indices. Index 2 in a queue of 5 shows "3/5".
    if (index < 0 || index >= int(m_player->videos().size()))
        return;
    m_coverFlowsNumber->setText(std::to_string(index + 1) + "/" + std::to_string(m_player->videos().size()));
    m_coverFlowsTitle->setText(m_player->videos()[std::size_t(index)].title);
}

// Queue controller reports.

void YCAVPlayerViewController::playerControllerDidChangePlaybackState(YCAVPlayerController&, int state)
{
    syncButtons();
    // After a stop, the now-playing state stays Stopped; only the play button is synced.
    if (!m_stopped) {
        platform::media::NowPlayingInfoCenter::defaultCenter().setPlaybackState(
            state == YCAVPlayerController::StatePlaying ? platform::media::NowPlayingState::Playing : platform::media::NowPlayingState::Paused);
    }
}

void YCAVPlayerViewController::playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&)
{
    // A new entry refreshes the prompt, the now-playing info and the carousel position.
    setPrompt("%d. %@");
    updateNowPlayingInfo();
    updateCarousel();
}

void YCAVPlayerViewController::playerControllerDidFinishPlayingPlaylist(YCAVPlayerController&, const std::vector<YCAVPlayerVideo>&)
{
    // Reaching the end of the playlist closes the screen as Done does.
    stopAndDismiss();
}

void YCAVPlayerViewController::playerControllerDidChangeRepeatMode(YCAVPlayerController&, int mode)
{
    if (m_repeatButton)
        m_repeatButton->setImage(Image::imageNamed(mode == 1 ? "repeat_selected" : mode == 2 ? "repeat_one" : "repeat"));
}

void YCAVPlayerViewController::playerControllerDidChangeShuffleMode(YCAVPlayerController&, int mode)
{
    if (!m_shuffleButton)
        return;
    m_shuffleButton->setImage(Image::imageNamed(mode != 0 ? "shuffle_selected" : "shuffle"));
    // Rewind is enabled only while the shuffle mode is 0.
    m_rewindButton->setEnabled(mode == 0);
}

} // namespace kinora
