/*
 * Tests the player screen, YCAVPlayerViewController, inside a KNTabBarController. A
 * UiTestEnvironment driver taps, holds, drags, rotates and advances time. Each test presents a
 * queue of ManualMediaPlayer entries of 1000 s each, then checks the controller, the player's rate
 * and time, labels found by id, and the now-playing info. Further suites check that remote-control
 * events reach the delegate's weakly held active player, and that window keys move a player with
 * hidden controls. The fixture's destructor dismisses a screen that is still held, so no test
 * leaves a player behind for the next.
 */
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrubbingSlider.h"
#include "playback/YCActivePlayer.h"
#include "playback/YCPlaybackNotifications.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/KNTabBarController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// The same URL scheme is used for every entry; the catalogue gives each one its default duration.
std::string urlOf(int index)
{
    return "file:///videos/v" + std::to_string(index) + ".mp4";
}

class PlayerScreenTest : public ::testing::Test {
protected:
    // Every entry lasts 1000 s. The tab bar gets two plain tabs and becomes the root, so players
    // are presented over it.
    PlayerScreenTest()
    {
        catalog = std::make_shared<platform::media::ManualMediaCatalog>();
        catalog->setDefaultDuration(1000.0);
        tabBar = std::make_shared<KNTabBarController>();
        tabBar->setViewControllers({ std::make_shared<ViewController>(), std::make_shared<ViewController>() });
        env.driver->setRootViewController(tabBar);
    }
    ~PlayerScreenTest() override
    {
        // Dismisses only when this fixture's latest screen is the one the tab bar still holds,
        // then finishes animations so the dismissal completes.
        if (screen && tabBar->playerViewController() == screen)
            tabBar->dismissPlayer(screen);
        env.driver->finishAnimations();
    }

    // Presents a player of `count` entries and lets the first one start.
    std::shared_ptr<YCAVPlayerViewController> open(int count, int start = 0)
    {
        std::vector<YCAVPlayerVideo> videos;
        for (int i = 0; i < count; ++i)
            videos.push_back({ "", "Video " + std::to_string(i), "Author", nullptr, urlOf(i) });
        player = catalog->makePlayer();
        screen = YCAVPlayerViewController::make(YCAVPlayerController::make(std::move(videos), start, player));
        tabBar->presentPlayer(screen);
        env.driver->finishAnimations();
        return screen;
    }
    // Null when no view has that id or the view is not a Button.
    std::shared_ptr<Button> button(const std::string& id) { return std::dynamic_pointer_cast<Button>(env.driver->findById(id)); }
    // Returns "(hidden)" when no label with that id is found, and the tests compare against that
    // text.
    std::string text(const std::string& id)
    {
        const auto label = std::dynamic_pointer_cast<Label>(env.driver->findById(id));
        return label ? label->text() : "(hidden)";
    }
    // Converting the bounds to a null view gives window coordinates, which the driver's touches
    // use; the point is the view's centre.
    Point centreOf(const std::string& id)
    {
        const auto view = env.driver->findById(id);
        const Rect frame = view->convertRectToView(view->bounds(), nullptr);
        return { frame.midX(), frame.midY() };
    }

    kinora::testing::UiTestEnvironment env;
    std::shared_ptr<platform::media::ManualMediaCatalog> catalog;
    std::shared_ptr<platform::media::ManualMediaPlayer> player;
    std::shared_ptr<KNTabBarController> tabBar;
    std::shared_ptr<YCAVPlayerViewController> screen;
};

// Starting at index 1 of 3 numbers the prompt from one: "2. Video 1". The now-playing info carries
// the same title as track 2 of 3, and this screen becomes the active player.
TEST_F(PlayerScreenTest, ShowsTheNumberedTitleAndPlays)
{
    open(3, 1);
    EXPECT_EQ(screen->promptText(), "2. Video 1");
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_TRUE(button("PlayerPlay")->isSelected());
    EXPECT_EQ(YCActivePlayer::get(), std::static_pointer_cast<YCPlayback>(screen));
    const auto& info = platform::media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "2. Video 1");
    EXPECT_EQ(info->albumTrackNumber, 2);
    EXPECT_EQ(info->albumTrackCount, 3);
}

// Pairs of cumulative seconds held and the rate label expected at that moment.
struct ScanCase {
    const char* name;
    const char* buttonId;
    std::vector<std::pair<double, std::string>> labelAt; // seconds held, rate label
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class PlayerScanning : public PlayerScreenTest, public ::testing::WithParamInterface<ScanCase> { };

TEST_P(PlayerScanning, HoldingScansFasterEveryFourSecondsUpTo32x)
{
    const auto& c = GetParam();
    open(3, 1);
    // Both directions start mid-video, at 500 s of the 1000 s entry.
    screen->player().setCurrentTime(500.0);
    ASSERT_TRUE(env.driver->touchDown(button(c.buttonId)));
    double held = 0;
    for (const auto& [at, label] : c.labelAt) {
        // Whole milliseconds: a difference of doubles can fall a nanosecond short.
        env.driver->advance(double(std::lround((at - held) * 1000)) / 1000);
        held = at;
        EXPECT_EQ(text("PlayerScrubbingRate"), label) << "after " << at << " s";
    }
    // The time slider is either absent or disabled while scanning.
    EXPECT_FALSE(env.driver->findById("PlayerTimeSlider") && std::static_pointer_cast<Control>(env.driver->findById("PlayerTimeSlider"))->isEnabled());
    // Releasing after a scan restores rate 1, does not change the entry, and hides the rate label.
    env.driver->touchUp(centreOf(c.buttonId));
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(screen->player().currIndex(), 1) << "a release after scanning does not step";
    EXPECT_EQ(text("PlayerScrubbingRate"), "(hidden)");
}

// The first 0.5 s of a hold shows nothing. Then the speed starts at 4x and doubles every four
// seconds: 8x at 4.5 s, 16x at 8.5 s, 32x at 12.5 s, and it stays at 32x after that. Rewind is the
// same with negative rates, and its 12.4 s entry checks the step's edge.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerScanning,
    ::testing::Values(ScanCase { "forward", "PlayerForward",
                          { { 0.4, "(hidden)" }, { 0.5, "4x" }, { 4.4, "4x" }, { 4.5, "8x" }, { 8.5, "16x" }, { 12.5, "32x" }, { 13.0, "32x" } } },
        ScanCase { "rewind", "PlayerRewind",
            { { 0.4, "(hidden)" }, { 0.5, "-4x" }, { 4.5, "-8x" }, { 8.5, "-16x" }, { 12.4, "-16x" }, { 12.5, "-32x" }, { 13.0, "-32x" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerScreenTest, ScanningMovesThePositionAtTheShownSpeed)
{
    open(2);
    screen->player().setCurrentTime(100.0);
    ASSERT_TRUE(env.driver->touchDown(button("PlayerForward")));
    // The hold's first 0.5 s runs at 1x and the next 4 s at 4x, so the position moves 0.5 + 16 s
    // to 116.5 s.
    env.driver->advance(4.5); // 0.5 s at 1x, 4 s at 4x
    EXPECT_NEAR(player->currentTime(), 100.0 + 0.5 + 16.0, 1e-6);
    env.driver->touchUp(centreOf("PlayerForward"));
}

struct StepCase {
    const char* name;
    const char* buttonId;
    int start;
    // −1 means the queue ended and the screen was dismissed.
    int expected; // -1: the queue ended and the screen went
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class PlayerStepping : public PlayerScreenTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(PlayerStepping, AQuickTapStepsThroughTheQueue)
{
    const auto& c = GetParam();
    open(3, c.start);
    // The entry has played 0.3 s before the tap, and the tap is short enough to count as a step
    // rather than a scan.
    env.driver->advance(0.3);
    ASSERT_TRUE(env.driver->tap(button(c.buttonId)));
    env.driver->finishAnimations();
    // Forward from the last entry ends the queue: the tab bar drops the player, and the player is
    // stopped at rate 0 with no item.
    if (c.expected < 0) {
        EXPECT_EQ(tabBar->playerViewController(), nullptr);
        EXPECT_EQ(tabBar->presentedViewController(), nullptr);
        EXPECT_FALSE(player->currentItemUrl()) << "stopped";
        EXPECT_EQ(player->rate(), 0.0f);
    } else {
        EXPECT_EQ(screen->player().currIndex(), c.expected);
        // The prompt numbers the entry from one, followed by its title.
        EXPECT_EQ(screen->promptText(), std::to_string(c.expected + 1) + ". Video " + std::to_string(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerStepping,
    ::testing::Values(StepCase { "forward", "PlayerForward", 0, 1 }, StepCase { "rewind", "PlayerRewind", 1, 0 },
        StepCase { "forwardOnTheLastDismisses", "PlayerForward", 2, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

struct ScrubCase {
    const char* name;
    // How far, in points, the finger is moved vertically from the slider's centre.
    double vertical;
    std::string label;
};

void PrintTo(const ScrubCase& c, std::ostream* out) { *out << c.name; }

class PlayerScrubbing : public PlayerScreenTest, public ::testing::WithParamInterface<ScrubCase> { };

TEST_P(PlayerScrubbing, TheFingersDistanceSetsTheSpeedAndReleasingPlays)
{
    const auto& c = GetParam();
    open(2);
    // Paused first, so the check after release shows that scrubbing itself starts playback.
    screen->pause();
    const auto slider = env.driver->findById("PlayerTimeSlider");
    ASSERT_TRUE(env.driver->touchDown(slider));
    EXPECT_EQ(screen->promptText(), "Slide your finger down to adjust scrubbing rate");
    const Point start = centreOf("PlayerTimeSlider");
    // The finger moves vertically to set the speed, then 40 points sideways so the slider's value
    // changes at that speed.
    env.driver->touchMove({ start.x, start.y + c.vertical });
    env.driver->touchMove({ start.x + 40, start.y + c.vertical });
    EXPECT_EQ(text("PlayerScrubbingRate"), c.label);
    // The slider's value is a fraction of the 1000 s duration, and the player's time must match
    // it.
    const double placed = std::static_pointer_cast<Slider>(slider)->value() * 1000.0;
    EXPECT_NEAR(player->currentTime(), placed, 1e-6);
    env.driver->touchUp({ start.x + 40, start.y + c.vertical });
    EXPECT_EQ(player->rate(), 1.0f) << "plays on after scrubbing even when paused before";
    EXPECT_EQ(screen->promptText(), "1. Video 0");
}

// The speed label depends on distance, not direction: 120 points up and 120 points down both give
// quarter speed. 10 gives high speed, 60 half speed and 170 fine scrubbing.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerScrubbing,
    ::testing::Values(ScrubCase { "near", 10, "Hi-Speed Scrubbing" }, ScrubCase { "half", 60, "Half-Speed Scrubbing" },
        ScrubCase { "quarterUp", -120, "Quarter-Speed Scrubbing" }, ScrubCase { "quarterDown", 120, "Quarter-Speed Scrubbing" },
        ScrubCase { "fine", 170, "Fine Scrubbing" }),
    [](const auto& info) { return std::string(info.param.name); });

// With one entry, shuffle is disabled and the repeat button goes from 0 to 2 and back to 0,
// skipping 1.
TEST_F(PlayerScreenTest, AQueueOfOneDisablesShuffleAndRepeatSkipsRepeatAll)
{
    open(1);
    EXPECT_FALSE(button("PlayerShuffle")->isEnabled());
    ASSERT_TRUE(env.driver->tap(button("PlayerRepeat")));
    EXPECT_EQ(screen->player().repeatMode(), 2);
    ASSERT_TRUE(env.driver->tap(button("PlayerRepeat")));
    EXPECT_EQ(screen->player().repeatMode(), 0);
}

// Turning shuffle on clears repeat and disables rewind. Turning repeat back on clears shuffle and
// enables rewind again.
TEST_F(PlayerScreenTest, RepeatAndShuffleExcludeEachOther)
{
    open(3);
    ASSERT_TRUE(env.driver->tap(button("PlayerRepeat")));
    ASSERT_TRUE(env.driver->tap(button("PlayerShuffle")));
    EXPECT_EQ(screen->player().repeatMode(), 0);
    EXPECT_EQ(screen->player().shuffleMode(), 1);
    EXPECT_FALSE(button("PlayerRewind")->isEnabled());
    ASSERT_TRUE(env.driver->tap(button("PlayerRepeat")));
    EXPECT_EQ(screen->player().shuffleMode(), 0);
    EXPECT_EQ(screen->player().repeatMode(), 1);
    EXPECT_TRUE(button("PlayerRewind")->isEnabled());
}

TEST_F(PlayerScreenTest, ControlsHideAfterFiveSecondsAndATapBringsThemBack)
{
    open(2);
    EXPECT_TRUE(screen->controlsShown());
    // Pausing through the button restarts the five-second hide timer.
    ASSERT_TRUE(env.driver->tap(button("PlayerPlay"))); // restarts the five seconds
    EXPECT_EQ(player->rate(), 0.0f);
    // Shown at 4.5 s and hidden by 5.1 s, after which the timer is no longer running.
    env.driver->advance(4.5);
    EXPECT_TRUE(screen->controlsShown());
    env.driver->advance(0.6);
    EXPECT_FALSE(screen->controlsShown());
    EXPECT_FALSE(screen->hideTimerRunning());
    // Hidden controls stay hidden when a button would only reset the timer.
    ASSERT_TRUE(env.driver->tapAt({ 160, 240 }));
    // A single tap on the picture is acted on only after the wait for a second tap.
    env.driver->advance(0.5); // the single tap waits for a second one
    EXPECT_TRUE(screen->controlsShown());
}

// Hiding moves the screen out of the presentation while the tab bar keeps it as its player. Even a
// paused player starts playing, and it keeps observing time so its queue moves on.
// resumePlayerInForeground presents it again.
TEST_F(PlayerScreenTest, HidingAPausedPlayerPlaysOnInTheBackground)
{
    open(2);
    screen->pause();
    ASSERT_TRUE(env.driver->tapId("PlayerHide"));
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), nullptr);
    EXPECT_EQ(tabBar->playerViewController(), screen);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_TRUE(screen->player().isObservingTime()) << "its queue goes on";
    tabBar->resumePlayerInForeground(false);
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), screen);
}

// Done stops the player (no item, rate 0), lets the tab bar forget the screen, and marks the
// now-playing state Stopped.
TEST_F(PlayerScreenTest, DoneStopsAndLetsTheTabBarForgetThePlayer)
{
    open(2);
    ASSERT_TRUE(env.driver->tapId("PlayerDone"));
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->playerViewController(), nullptr);
    EXPECT_FALSE(player->currentItemUrl());
    EXPECT_EQ(player->rate(), 0.0f) << "disappearing does not set the stopped player going";
    EXPECT_EQ(platform::media::NowPlayingInfoCenter::defaultCenter().playbackState(), platform::media::NowPlayingState::Stopped);
}

// The lock keeps the orientation in the preference kOrientationLocked. A later screen therefore
// opens locked to landscape left, and only unlocking lets a rotation to portrait through.
TEST_F(PlayerScreenTest, TheOrientationLockOutlivesThePlayer)
{
    open(2);
    ASSERT_TRUE(env.driver->rotate(InterfaceOrientation::LandscapeLeft));
    env.driver->finishAnimations();
    EXPECT_EQ(screen->promptText(), "1. Video 0");
    ASSERT_TRUE(env.driver->tap(button("PlayerOrientationLock")));
    EXPECT_TRUE(button("PlayerOrientationLock")->isSelected());
    EXPECT_FALSE(env.driver->rotate(InterfaceOrientation::Portrait));
    ASSERT_TRUE(env.driver->tapId("PlayerDone"));
    env.driver->finishAnimations();

    open(2);
    EXPECT_TRUE(button("PlayerOrientationLock")->isSelected());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), unsigned(InterfaceOrientationMaskLandscapeLeft));
    EXPECT_EQ(Preferences::integerForKey(keys::kOrientationLocked), int(InterfaceOrientation::LandscapeLeft));
    ASSERT_TRUE(env.driver->tap(button("PlayerOrientationLock")));
    EXPECT_TRUE(env.driver->rotate(InterfaceOrientation::Portrait));
    env.driver->finishAnimations();
    // After rotating from landscape, the prompt is expected padded with a space on each side.
    EXPECT_EQ(screen->promptText(), " 1. Video 0 ") << "rotated from landscape";
}

// Opening the carousel hides the controls and numbers items from one. Tapping 4 points inside the
// right edge of item 2 only scrolls to it; tapping the centred item then plays it.
TEST_F(PlayerScreenTest, TheCarouselScrollsToASideItemAndPlaysTheCentredOne)
{
    open(4, 1);
    ASSERT_TRUE(env.driver->tap(button("PlayerCarousel")));
    env.driver->finishAnimations();
    EXPECT_TRUE(screen->carouselShown());
    EXPECT_FALSE(screen->controlsShown());
    EXPECT_EQ(text("PlayerCoverFlowsNumber"), "2/4");
    const auto flow = std::dynamic_pointer_cast<CoverFlowView>(env.driver->findById("PlayerCoverFlows"));
    ASSERT_TRUE(flow);
    const auto sideExtent = flow->horizontalExtentOfItem(2);
    const Rect frame = flow->convertRectToView(flow->bounds(), nullptr);
    const Point side { frame.x() + sideExtent.second - 4, frame.midY() };
    ASSERT_TRUE(env.driver->tapAt(side));
    EXPECT_EQ(flow->currentItemIndex(), 2);
    EXPECT_EQ(text("PlayerCoverFlowsNumber"), "3/4");
    EXPECT_EQ(text("PlayerCoverFlowsTitle"), "Video 2");
    EXPECT_EQ(screen->player().currIndex(), 1) << "a side item only scrolls";
    ASSERT_TRUE(env.driver->tapAt({ frame.midX(), frame.midY() }));
    EXPECT_EQ(screen->player().currIndex(), 2);
    // A swipe down on the picture puts the carousel away.
    env.driver->swipe(screen->player().view(), SwipeDirection::Down);
    env.driver->finishAnimations();
    EXPECT_FALSE(screen->carouselShown());
}

// A will-play notification from any other sender pauses this player and deselects its play button.
TEST_F(PlayerScreenTest, AnotherPlayerStartingPausesThisOne)
{
    open(2);
    platform::NotificationCenter::defaultCenter().post(kYCPlaybackWillPlayNotification, this);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_FALSE(button("PlayerPlay")->isSelected());
}

// The first screen is hidden, so it keeps playing until a second player is presented, which pauses
// it.
TEST_F(PlayerScreenTest, PresentingAnotherPlayerPausesTheHeldOne)
{
    open(2);
    const auto first = screen;
    const auto firstPlayer = player;
    ASSERT_TRUE(env.driver->tapId("PlayerHide"));
    env.driver->finishAnimations();
    open(2);
    EXPECT_EQ(firstPlayer->rate(), 0.0f);
    EXPECT_EQ(player->rate(), 1.0f);
}

// A double tap sets scaling mode 1 without counting as the single tap that would toggle the
// controls. A swipe up brings the carousel.
TEST_F(PlayerScreenTest, GesturesOnThePictureScaleAndBringTheCarousel)
{
    open(3);
    env.driver->doubleTap(screen->player().view());
    env.driver->advance(0.5);
    EXPECT_EQ(screen->player().scalingMode(), 1);
    EXPECT_TRUE(screen->controlsShown()) << "a double tap is not a single tap";
    env.driver->swipe(screen->player().view(), SwipeDirection::Up);
    env.driver->finishAnimations();
    EXPECT_TRUE(screen->carouselShown());
}

class PlayerInTheBackground : public PlayerScreenTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PlayerInTheBackground, PlaysOnAfterThePlatformsPauseOnlyWhenAllowed)
{
    const bool allowed = GetParam();
    // The setting must be in place before the screen opens and before the background notification
    // is posted.
    YCSettings::setAllowBackgroundLocalVideo(allowed);
    open(2);
    platform::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, nullptr);
    player->pause(); // as the platform does on the way out
    env.driver->advance(0.1);
    EXPECT_EQ(player->rate(), 0.0f);
    // Still paused 0.1 s after the platform's pause. By 0.2 s it is playing again, but only when
    // background playback is allowed.
    env.driver->advance(0.1);
    EXPECT_EQ(player->rate(), allowed ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerInTheBackground, ::testing::Bool(),
    [](const auto& info) { return info.param ? std::string("allowed") : std::string("notAllowed"); });

} // namespace

namespace {

// Records the name of each control call in order, so a test can compare the whole sequence.
class RecordingPlayback final : public YCPlayback {
public:
    void playOrPause() override { calls.push_back("playOrPause"); }
    void play() override { calls.push_back("play"); }
    void pause() override { calls.push_back("pause"); }
    void next() override { calls.push_back("next"); }
    void prev() override { calls.push_back("prev"); }
    std::vector<std::string> calls;
};

// A remote-control event's type and subtype, and the calls expected on the active player.
struct RemoteCase {
    const char* name;
    int type;
    int subtype;
    std::vector<std::string> calls;
};

void PrintTo(const RemoteCase& c, std::ostream* out) { *out << c.name; }

class RemoteControls : public ::testing::TestWithParam<RemoteCase> { };

TEST_P(RemoteControls, TheMediaKeysReachTheActivePlayer)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env;
    auto playback = std::make_shared<RecordingPlayback>();
    // The delegate holds this player weakly.
    env.delegate->setActivePlayerViewController(playback);
    env.delegate->remoteControlReceivedWithEvent({ c.type, c.subtype });
    EXPECT_EQ(playback->calls, c.calls);
    // Once the test releases its only reference, the delegate reports no active player, and a
    // further event has nothing to call.
    playback.reset();
    EXPECT_EQ(env.delegate->activePlayerViewController(), nullptr) << "held weakly";
    env.delegate->remoteControlReceivedWithEvent({ c.type, c.subtype }); // no player: no effect
}

// Besides the one-to-one cases, a stop event calls pause, a seek-backward event calls nothing, and
// an event of type 1 calls nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteControls,
    ::testing::Values(RemoteCase { "toggle", 2, 103, { "playOrPause" } }, RemoteCase { "next", 2, 104, { "next" } },
        RemoteCase { "previous", 2, 105, { "prev" } }, RemoteCase { "play", 2, 100, { "play" } }, RemoteCase { "pause", 2, 101, { "pause" } },
        RemoteCase { "stop", 2, 102, { "pause" } }, RemoteCase { "seekBackward", 2, 106, {} }, RemoteCase { "notRemote", 1, 103, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// Hidden, the screen still follows the keys. Next moves to index 1, the toggle pauses, and Next on
// the last entry ends the queue, dismissing the screen and clearing the player's item.
TEST_F(PlayerScreenTest, AHiddenPlayerFollowsTheMediaKeysToTheEndOfItsQueue)
{
    open(2);
    ASSERT_TRUE(env.driver->tapId("PlayerHide"));
    env.driver->finishAnimations();
    const platform::mpris::RemoteControlEvent nextTrack { 2, 104 };
    env.delegate->remoteControlReceivedWithEvent(nextTrack);
    EXPECT_EQ(screen->player().currIndex(), 1);
    env.delegate->remoteControlReceivedWithEvent({ 2, 103 });
    EXPECT_EQ(player->rate(), 0.0f);
    env.delegate->remoteControlReceivedWithEvent(nextTrack);
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->playerViewController(), nullptr) << "the end of the queue dismissed it";
    EXPECT_FALSE(player->currentItemUrl());
}

} // namespace

namespace {

struct OfflineKeyCase {
    const char* name;
    Key key;
    // −1 means the position should not change.
    double position; // -1: unchanged
    float volume;
    bool playing;
};

void PrintTo(const OfflineKeyCase& c, std::ostream* os) { *os << c.name; }

class OfflinePlayerKeys : public PlayerScreenTest, public ::testing::WithParamInterface<OfflineKeyCase> { };

// 100 s into a video of 1000 s at half volume, with the controls hidden.
TEST_P(OfflinePlayerKeys, TheWindowsKeysReachThePlayer)
{
    const auto& c = GetParam();
    open(2);
    player->seek(100);
    player->setVolume(0.5f);
    // The player keeps running while the controls hide. The test checks that a key brings them
    // back.
    env.driver->advance(YCAVPlayerViewController::kHideControlsDelay + 1);
    ASSERT_FALSE(screen->controlsShown());
    const double before = player->currentTime();
    EXPECT_TRUE(env.driver->window().keyDown(c.key, KeyModifierNone));
    env.driver->settle();
    // Positions are absolute. With the player running from 100 s during the hide delay, Left lands
    // at 101 and Right at 111, five seconds either side of 106. J and L move ten seconds, and Home
    // goes to 0.
    EXPECT_NEAR(player->currentTime(), c.position < 0 ? before : c.position, 0.01);
    EXPECT_FLOAT_EQ(player->volume(), c.volume);
    EXPECT_EQ(player->rate() != 0.0f, c.playing);
    EXPECT_TRUE(screen->controlsShown());
}

// Space and K pause the running player. Up and Down change the volume by 0.05 from 0.5, and M sets
// it to 0. Every key other than Space and K leaves the player playing.
INSTANTIATE_TEST_SUITE_P(Keys, OfflinePlayerKeys,
    ::testing::Values(OfflineKeyCase { "Space", Key::Space, -1, 0.5f, false }, OfflineKeyCase { "K", Key::K, -1, 0.5f, false },
        OfflineKeyCase { "Left", Key::Left, 101, 0.5f, true }, OfflineKeyCase { "Right", Key::Right, 111, 0.5f, true },
        OfflineKeyCase { "J", Key::J, 96, 0.5f, true }, OfflineKeyCase { "L", Key::L, 116, 0.5f, true },
        OfflineKeyCase { "Home", Key::Home, 0, 0.5f, true }, OfflineKeyCase { "Up", Key::Up, -1, 0.55f, true },
        OfflineKeyCase { "Down", Key::Down, -1, 0.45f, true }, OfflineKeyCase { "M", Key::M, -1, 0.0f, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
