/*
 * Tests a movie player view's controls: when the bar hides and what keeps it shown, keyboard and
 * wheel shortcuts, scrubbing, time labels, failure and retry, and the fullscreen button and style.
 * Each test starts from the fixture, which puts the view in a tall scrolling page, attaches a
 * manual player of a 300 s clip, and leaves it playing from 60 s at half volume. Time moves only
 * through the driver's advance and settle calls or direct clock advances, so deadlines can be
 * bracketed exactly. Two parameter tables drive the visibility and key tests, and the delegate
 * records callbacks for the assertions.
 */
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/MoviePlayerView.h"
#include "platform/ui/MoviePlayerViewDelegate.h"
#include "platform/ui/PlayerScrubber.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace platform;
using namespace platform::ui;

namespace {

constexpr const char* kClip = "https://media.test/clip.mp4";

// Records every callback so tests can check counts and the order of visibility changes; takesRetry
// sets what the retry callback answers and stays false unless a test changes it.
class Delegate final : public MoviePlayerViewDelegate {
public:
    void moviePlayerViewControlsDidChangeVisibility(MoviePlayerView&, bool visible) override { visibility.push_back(visible); }
    void moviePlayerViewDidTapFullscreen(MoviePlayerView&) override { ++fullscreenTaps; }
    bool moviePlayerViewDidTapRetry(MoviePlayerView&) override
    {
        ++retries;
        return takesRetry;
    }
    std::vector<bool> visibility;
    int fullscreenTaps { 0 };
    int retries { 0 };
    bool takesRetry { false };
};

// A movie player view of 640 x 360 inside a scroll view that could scroll, on a manual
// player of a 300 s clip, playing from 60 s at half volume.
class MoviePlayerViewTest : public ::testing::Test {
public:
    // Public: the table's steps act on the fixture.
    MoviePlayerViewTest()
    {
        Screen::configure(UserInterfaceIdiom::Pad);
        driver = std::make_unique<TestDriver>(&env.clock());
        auto root = std::make_shared<ViewController>();
        root->setView(std::make_shared<View>(Rect { 0, 0, 768, 1024 }));
        driver->setRootViewController(root);
        page = std::make_shared<ScrollView>(Rect { 0, 0, 768, 1024 });
        page->setContentSize({ 768, 3000 });
        root->view()->addSubview(page);
        view = std::make_shared<MoviePlayerView>(Rect { 0, 100, 640, 360 });
        accessory = std::make_shared<View>(Rect { 0, 0, 640, 36 });
        view->setAccessoryView(accessory);
        view->setDelegate(delegate);
        page->addSubview(view);
        catalog->setDuration(kClip, 300.0);
        player = catalog->makePlayer();
        player->replaceCurrentItem(kClip);
        player->setVolume(0.5f);
        view->setPlayer(player);
        // The first settle lets the view take up the player before the seek and play; the second
        // makes playing take effect, so every test starts with controls shown and the hide timer
        // counting from here.
        driver->settle();
        player->seek(60);
        player->play();
        driver->settle();
    }

    // A point over the picture, in the window.
    Point overPicture() const { return view->convertPointToView({ 320, 150 }, nullptr); }
    // Points inside the controls bar and the 640 x 36 accessory, converted to window coordinates
    // like overPicture because the window's pointer and touch calls take window points.
    Point overBar() const { return view->controlsBar()->convertPointToView({ 300, 20 }, nullptr); }
    Point overAccessory() const { return accessory->convertPointToView({ 300, 18 }, nullptr); }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<ScrollView> page;
    std::shared_ptr<MoviePlayerView> view;
    std::shared_ptr<View> accessory;
    // Default member initializers run before the constructor body, so setDelegate and the catalog
    // calls get live objects.
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<media::ManualMediaCatalog> catalog = std::make_shared<media::ManualMediaCatalog>();
    std::shared_ptr<media::ManualMediaPlayer> player;
};

// One row of the visibility table: act runs once the controls have hidden, then wait seconds pass,
// and visible is checked against both the view and the accessory's alpha.
struct VisibilityCase {
    const char* name;
    std::function<void(MoviePlayerViewTest&)> act; // after the controls have hidden once
    double wait; // then this long passes
    bool visible;
};

// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

class ControlsVisibility : public MoviePlayerViewTest, public ::testing::WithParamInterface<VisibilityCase> { };

TEST_F(MoviePlayerViewTest, ControlsHideThreeSecondsAfterTheStartWhilePlayingAndTheAccessoryFollows)
{
    EXPECT_TRUE(view->controlsVisible());
    // 2.9 s then 0.2 s brackets the three-second deadline: shown at 2.9 s, hidden at 3.1 s, with
    // exactly one change reported.
    driver->advance(2.9);
    EXPECT_TRUE(view->controlsVisible());
    driver->advance(0.2);
    EXPECT_FALSE(view->controlsVisible());
    EXPECT_EQ(view->controlsBar()->alpha(), 0);
    EXPECT_EQ(accessory->alpha(), 0);
    EXPECT_EQ(delegate->visibility, std::vector<bool> { false });
}

TEST_P(ControlsVisibility, InputShowsThemAndHoldsKeepThem)
{
    // 3.5 s passes the hide deadline so each case starts hidden; the ASSERT stops the case if it
    // does not.
    driver->advance(3.5);
    ASSERT_FALSE(view->controlsVisible());
    GetParam().act(*this);
    driver->settle();
    driver->advance(GetParam().wait);
    EXPECT_EQ(view->controlsVisible(), GetParam().visible);
    EXPECT_EQ(accessory->alpha(), GetParam().visible ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlsVisibility,
    ::testing::Values(
        VisibilityCase { "PointerMotionShows", [](auto& t) { t.driver->window().pointerMoved(t.overPicture()); }, 2.9, true },
        VisibilityCase { "PointerMotionHidesAgainAfterThreeSeconds", [](auto& t) { t.driver->window().pointerMoved(t.overPicture()); }, 3.1, false },
        VisibilityCase { "AClickShows", [](auto& t) { t.driver->tapAt(t.overPicture()); }, 2.5, true },
        VisibilityCase { "AKeyShows", [](auto& t) { t.view->handleKey(Key::Right, KeyModifierNone); }, 2.5, true },
        VisibilityCase { "LaterInputRestartsTheTimer",
            [](auto& t) {
                t.driver->window().pointerMoved(t.overPicture());
                t.driver->advance(2.0);
                // Moved 5 points so this report differs from the previous position.
                t.driver->window().pointerMoved(t.overPicture() + Point { 5, 0 });
            },
            2.5, true },
        VisibilityCase { "PausedKeeps", [](auto& t) { t.player->pause(); }, 30, true },
        VisibilityCase { "PausedThenPlayingHidesThreeSecondsLater",
            [](auto& t) {
                t.player->pause();
                // Ten paused seconds would far pass the deadline if pausing did not hold the
                // controls; after play resumes, 3.1 s hides them.
                t.driver->advance(10);
                t.player->play();
            },
            3.1, false },
        VisibilityCase { "TheEndKeeps", [](auto& t) { t.player->seek(298); }, 30, true },
        VisibilityCase { "HoveringTheBarKeeps", [](auto& t) { t.driver->window().pointerMoved(t.overBar()); }, 30, true },
        VisibilityCase { "HoveringTheAccessoryKeeps", [](auto& t) { t.driver->window().pointerMoved(t.overAccessory()); }, 30, true },
        VisibilityCase { "LeavingTheBarLetsThemGo",
            [](auto& t) {
                t.driver->window().pointerMoved(t.overBar());
                // Ten seconds over the bar keep the controls; pointerLeft releases the hold and
                // the usual timer then hides them.
                t.driver->advance(10);
                t.driver->window().pointerLeft();
            },
            3.1, false },
        VisibilityCase { "AFailureKeeps", [](auto& t) { t.player->failPlayback(Error("net", 5, "The connection was lost")); }, 30, true },
        VisibilityCase { "TheWheelShows", [](auto& t) { t.driver->window().scrollWheel(t.overPicture(), 0, -40); }, 2.5, true }),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the key table; each row is checked after 4 s of play, so the position before the key
// is 64 s.
struct KeyCase {
    const char* name;
    Key key;
    double position; // -1: unchanged from 60
    float volume;
    bool playing;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PlayerKeys : public MoviePlayerViewTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(PlayerKeys, EachKeyDoesWhatDesktopPlayersDo)
{
    const auto& c = GetParam();
    // Four seconds also pass the hide deadline, so the final check shows the key itself brought
    // the controls back.
    driver->advance(4);
    const double before = player->currentTime();
    EXPECT_TRUE(view->handleKey(c.key, KeyModifierNone));
    EXPECT_NEAR(player->currentTime(), c.position < 0 ? before : c.position, 0.01);
    EXPECT_FLOAT_EQ(player->volume(), c.volume);
    EXPECT_EQ(player->rate() != 0.0f, c.playing);
    EXPECT_TRUE(view->controlsVisible());
}

// From 64 s: Left and Right step 5 s (59, 69), J and L step 10 s (54, 74), Home goes to 0; Up and
// Down move the volume by 0.05 from 0.5; M mutes to 0; Space and K pause.
INSTANTIATE_TEST_SUITE_P(Keys, PlayerKeys,
    ::testing::Values(KeyCase { "Space", Key::Space, -1, 0.5f, false }, KeyCase { "K", Key::K, -1, 0.5f, false },
        KeyCase { "Left", Key::Left, 59, 0.5f, true }, KeyCase { "Right", Key::Right, 69, 0.5f, true }, KeyCase { "J", Key::J, 54, 0.5f, true },
        KeyCase { "L", Key::L, 74, 0.5f, true }, KeyCase { "Home", Key::Home, 0, 0.5f, true }, KeyCase { "Up", Key::Up, -1, 0.55f, true },
        KeyCase { "Down", Key::Down, -1, 0.45f, true }, KeyCase { "M", Key::M, -1, 0.0f, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A modifier or an unbound key makes handleKey return false, so the event stays free for other
// handlers.
TEST_F(MoviePlayerViewTest, KeysWithModifiersAndOtherKeysAreLeftToOthers)
{
    EXPECT_FALSE(view->handleKey(Key::Space, KeyModifierControl));
    EXPECT_FALSE(view->handleKey(Key::Left, KeyModifierAlt));
    EXPECT_FALSE(view->handleKey(Key::Tab, KeyModifierNone));
    EXPECT_FALSE(view->handleKey(Key::F, KeyModifierNone));
}

TEST_F(MoviePlayerViewTest, EndGoesToTheEndAndPlayThenReplaysFromTheStart)
{
    // End lands at the clip's end and stops; the play button turns into Replay, and 10 s later the
    // controls are still shown; tapping it restarts from 0, and the position after 5 s proves
    // playback runs.
    EXPECT_TRUE(view->handleKey(Key::End, KeyModifierNone));
    driver->settle();
    EXPECT_TRUE(view->atEnd());
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(view->playPauseButton()->accessibilityLabel(), "Replay");
    driver->advance(10);
    EXPECT_TRUE(view->controlsVisible());
    EXPECT_TRUE(driver->tap(view->playPauseButton()));
    EXPECT_NEAR(player->currentTime(), 0.0, 0.01);
    EXPECT_NE(player->rate(), 0.0f);
    EXPECT_FALSE(view->atEnd());
    driver->advance(5);
    EXPECT_NEAR(player->currentTime(), 5.0, 0.01);
}

TEST_F(MoviePlayerViewTest, MuteRemembersTheVolumeAndTheWheelOverThePictureChangesItWithoutScrollingThePage)
{
    EXPECT_TRUE(driver->tap(view->muteButton()));
    EXPECT_TRUE(view->isMuted());
    EXPECT_TRUE(driver->tap(view->muteButton()));
    EXPECT_FLOAT_EQ(player->volume(), 0.5f);
    // One notch away from the user turns it up, two towards the user down.
    EXPECT_TRUE(driver->window().scrollWheel(overPicture(), 0, -40));
    EXPECT_FLOAT_EQ(player->volume(), 0.55f);
    EXPECT_TRUE(driver->window().scrollWheel(overPicture(), 0, 80));
    EXPECT_FLOAT_EQ(player->volume(), 0.45f);
    EXPECT_EQ(page->contentOffset().y, 0);
    // Beside the picture the page scrolls as before.
    EXPECT_TRUE(driver->window().scrollWheel({ 700, 700 }, 0, 80));
    EXPECT_GT(page->contentOffset().y, 0);
}

TEST_F(MoviePlayerViewTest, DraggingTheScrubberSeeksAsItGoesAndKeepsTheControls)
{
    // 150 of 300 buffered seconds is a bufferedValue of 0.5.
    player->setBufferedTime(150.0);
    // The next report of the position shows it.
    driver->advance(0.5);
    view->showControls();
    driver->settle();
    const auto scrubber = view->scrubber();
    EXPECT_NEAR(scrubber->bufferedValue(), 0.5, 0.001);
    // Scrubber values are fractions of the duration: 60 / 300 = 0.2, and the half second just
    // played stays inside the tolerance.
    EXPECT_NEAR(scrubber->value(), 60.0 / 300.0, 0.01);
    const int seeksBefore = player->seekCount();
    const Point from = scrubber->convertPointToView(scrubber->thumbRect().center(), nullptr);
    const Rect track = scrubber->convertRectToView(scrubber->bounds(), nullptr);
    // Aiming at 75% of the track should end near 225 s, hence the check for more than 200 s.
    const Point to { track.x() + track.width() * 0.75, from.y };
    driver->window().sendTouch(Touch::Phase::Began, from);
    // Eight moves one clock second apart span 8 s, well past the three-second deadline, so the
    // controls still being shown proves a drag holds them; each move must seek at least once.
    for (int i = 1; i <= 8; ++i) {
        driver->window().sendTouch(Touch::Phase::Moved, { from.x + (to.x - from.x) * i / 8.0, from.y });
        // Held for a while mid-drag: the controls stay.
        env.clock().advance(std::chrono::seconds(1));
    }
    EXPECT_TRUE(view->controlsVisible());
    EXPECT_GE(player->seekCount() - seeksBefore, 8);
    driver->window().sendTouch(Touch::Phase::Ended, to);
    driver->settle();
    EXPECT_NEAR(player->currentTime(), scrubber->value() * 300.0, 0.5);
    EXPECT_GT(player->currentTime(), 200.0);
    EXPECT_EQ(view->elapsedLabel()->text(), MoviePlayerView::formatTime(player->currentTime()));
    // After the touch ends the hold is gone and the normal timer hides the controls.
    driver->advance(3.1);
    EXPECT_FALSE(view->controlsVisible());
}

TEST_F(MoviePlayerViewTest, TimesReadAsPlayersShowThem)
{
    // 65.9 s reads 1:05, so seconds are truncated; 3723 s is 1 h 2 min 3 s and gains an hour
    // field; a negative time shows the placeholder.
    const std::pair<double, const char*> cases[] = { { 0, "0:00" }, { 65.9, "1:05" }, { 3723, "1:02:03" }, { -1, "--:--" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MoviePlayerView::formatTime(seconds), text) << seconds;
    driver->advance(0.5);
    // At 60.5 s the elapsed label reads 1:00 and the remaining label -4:00.
    EXPECT_EQ(view->elapsedLabel()->text(), "1:00");
    EXPECT_EQ(view->remainingLabel()->text(), "-4:00");
}

TEST_F(MoviePlayerViewTest, AFailureShowsItsMessageAndRetryOpensTheSameAddressWhereItStopped)
{
    // Playback fails at 70 s; after retry and one more second the position is 71 s on the same
    // address, and with takesRetry left false the view reopens it itself.
    driver->advance(10);
    player->failPlayback(Error("net", 5, "The connection was lost"));
    driver->settle();
    ASSERT_TRUE(view->errorMessage());
    EXPECT_EQ(*view->errorMessage(), "The connection was lost");
    EXPECT_TRUE(driver->tap(view->retryButton()));
    EXPECT_EQ(delegate->retries, 1);
    EXPECT_FALSE(view->errorMessage());
    driver->advance(1);
    EXPECT_EQ(player->currentItemUrl(), kClip);
    EXPECT_NEAR(player->currentTime(), 71.0, 0.01);
    EXPECT_NE(player->rate(), 0.0f);
}

TEST_F(MoviePlayerViewTest, TheFullscreenButtonAsksTheOwnerAndTheStyleChangesItsLook)
{
    EXPECT_TRUE(driver->tap(view->fullscreenButton()));
    EXPECT_EQ(delegate->fullscreenTaps, 1);
    // The bar's embedded height is taken first; in Fullscreen style filling the 768 x 1024 frame
    // the bar must be taller and sit on the bottom edge.
    const double embedded = view->controlsBar()->frame().height();
    view->setControlStyle(MovieControlStyle::Fullscreen);
    view->setFrame({ 0, 0, 768, 1024 });
    driver->settle();
    EXPECT_GT(view->controlsBar()->frame().height(), embedded);
    EXPECT_EQ(view->controlsBar()->frame().maxY(), 1024);
}

} // namespace
