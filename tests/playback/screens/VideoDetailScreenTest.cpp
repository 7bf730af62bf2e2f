/*
 * Tests the video detail screen through the VideoDetailTest fixture. Each test calls openScreen
 * for an interface idiom, then show, then waits for the entry, the qualities or the player before
 * it acts. driver() advances time, settles layout and sends keys and taps, while server() can hold
 * answers and records feed requests. Parameterized suites run one body over table rows, and each
 * row's name becomes the test name. Results are read back from the screen, its playback object,
 * alert titles, notifications and the shared history store.
 */
#include "tests/playback/screens/VideoDetailTestSupport.h"

namespace kinora::testing {
namespace {

TEST_F(VideoDetailTest, OpenedWithAnIDShowsTheLoadingLabelUntilTheEntryArrivesThenPlaysTheResolvedStream)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    // Answers under this path are held before show, so the entry request cannot be answered before
    // the loading state is checked.
    server().holdAnswers("/feeds/api/videos/");
    show(screen);
    // The mask and loading checks come only after one answer is known to be held, so they observe
    // the screen while the entry is still pending.
    ASSERT_TRUE(waitHeld(1));
    EXPECT_FALSE(screen->loadingMaskView()->isHidden());
    EXPECT_TRUE(screen->isLoadingContent());
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitForVideo());
    EXPECT_TRUE(screen->loadingMaskView()->isHidden());
    // The resolver of the stand-in answers; the preferred quality plays.
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    // With the entry released, the player starts on "360p", and the quality list it chose from is
    // not empty.
    EXPECT_EQ(screen->playback().currentQuality(), "360p");
    EXPECT_FALSE(screen->playback().qualitySelections().empty());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->cacheButton());
    // Opening the video records it in the shared history under the fixture's m_id.
    EXPECT_TRUE(StoreServices::shared().history->videoForID(m_id));
}

TEST_F(VideoDetailTest, AnEntryThatCannotBeFetchedSaysSo)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    // Replacing the ID after openScreen makes the entry request for an ID the server cannot answer
    // with a video.
    screen->setVideoID("nonexistent");
    show(screen);
    // The wait is for loading to stop rather than for a video, because no entry arrives; the mask
    // then stays up with the failure text and no player is made.
    ASSERT_TRUE(waitFor([&] { return !screen->isLoadingContent(); }));
    EXPECT_FALSE(screen->loadingMaskView()->isHidden());
    EXPECT_EQ(screen->loadingMaskView()->text(), localized("Unable_Fetch_Video_Info"));
    EXPECT_FALSE(screen->playback().moviePlayerController());
}

// One row per automatic-caching setting; alerted says whether exactly one "already in queue" alert
// is expected (1) or none (0).
struct QueuedCase {
    std::string name;
    bool autoDownload;
    bool alerted;
};

// Printing only the name keeps gtest failure messages readable instead of dumping the struct's
// bytes.
void PrintTo(const QueuedCase& c, std::ostream* os) { *os << c.name; }

class QueuedDownloadTest : public VideoDetailTest, public ::testing::WithParamInterface<QueuedCase> { };

// A tap on the Cache button of a queued video says so at once, with automatic caching on
// or off: the qualities are not offered first.
TEST_P(QueuedDownloadTest, TappingCacheForAQueuedVideo)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitForVideo());
    ASSERT_TRUE(waitFor([&] { return !screen->playback().qualities().empty(); }));
    // The queued state is stored only after the entry and its qualities have loaded, so the tap
    // meets a fully loaded screen whose video is already queued.
    storeVideo(KNVideoState::Queued);
    Preferences::setBool(c.autoDownload, keys::kAutoDownload);
    screen->didTapOnCache();
    // No quality sheet may be built for a queued video.
    EXPECT_FALSE(screen->downloadActionSheet());
    const auto titles = alertTitles();
    // Counting rather than testing presence makes a doubled alert fail as well as a missing one.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), localized("Video_Already_In_Queue")), c.alerted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(AutoDownload, QueuedDownloadTest,
    ::testing::Values(QueuedCase { "OnSaysItIsQueued", true, true }, QueuedCase { "OffSaysItIsQueued", false, true }),
    [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, TappingTheCacheButtonTwiceClosesTheQualitySheet)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitFor([&] { return !screen->playback().qualities().empty(); }));
    screen->didTapOnCache();
    ASSERT_TRUE(screen->downloadActionSheet());
    EXPECT_TRUE(screen->downloadActionSheet()->isVisible());
    const auto sheet = screen->downloadActionSheet();
    // The sheet holds one button per quality plus one more, e.g. two qualities give three buttons.
    EXPECT_EQ(sheet->numberOfButtons(), static_cast<int>(screen->playback().qualities().size()) + 1);
    screen->didTapOnCache();
    // Visibility is checked only after pending animations finish, so a dismissal still in progress
    // is not read as still showing.
    driver().finishAnimations();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(VideoDetailTest, ChoosingTheOtherQualityInTheSheetSwitches)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    const auto titles = screen->playback().qualitySelections();
    ASSERT_GE(titles.size(), 2u);
    screen->didTapOnQualiry(*screen->playButton());
    const auto sheet = screen->actionSheet();
    ASSERT_TRUE(sheet);
    // The quality sheet is identified by its tag, and its destructive button carries the title of
    // the quality now playing.
    EXPECT_EQ(sheet->tag(), YCVideoDetailViewController::kSheetQuality);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), screen->playback().currentQuality());
    // Picks whichever end of the list is not playing: with titles {"360p", "720p"} and "360p"
    // current, other is "720p". The size check above guarantees two distinct entries.
    const std::string other = titles.front() == screen->playback().currentQuality() ? titles.back() : titles.front();
    ASSERT_TRUE(driver().clickDialogButton(other));
    EXPECT_EQ(screen->playback().currentQuality(), other);
    // The old player's teardown leaves the download button where it was.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->cacheButton());
}

TEST_F(VideoDetailTest, TabletLandscapeNeverShowsTheInformationPageBesideTheSidePanel)
{
    openScreen(UserInterfaceIdiom::Pad, false);
    // A 1024 by 768 frame puts the tablet window in landscape.
    driver().window().setFrame({ 0, 0, 1024, 768 });
    show(screen);
    ASSERT_TRUE(waitForVideo());
    // Selecting the first tab and forcing a layout checks that layout moves the selection away
    // from it.
    screen->setTabBarIndex(0);
    screen->view()->setNeedsLayout();
    driver().settle();
    // The selection ends on the last page, e.g. index 2 when there are three pages.
    EXPECT_EQ(screen->tabBarIndex(), static_cast<int>(screen->pages().size()) - 1);
    ASSERT_TRUE(screen->sideInfoViewController());
    EXPECT_FALSE(screen->sideInfoViewController()->view()->isHidden());
}

struct AccountCase {
    std::string name;
    bool signedIn;
    std::string button;
};

void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

class AccountActionTest : public VideoDetailTest, public ::testing::WithParamInterface<AccountCase> { };

TEST_P(AccountActionTest, ActionsNeedAnAccount)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    if (c.signedIn)
        signInEverywhere();
    show(screen);
    ASSERT_TRUE(waitForVideo());
    // The request log is cleared after loading, so later checks see only requests caused by the
    // tap.
    server().clearRequests();
    // The button is found by the row's identifier and must be a Button, or the test stops here.
    auto button = std::dynamic_pointer_cast<platform::ui::Button>(driver().findById(c.button));
    ASSERT_TRUE(button);
    if (c.button == "LikeButton")
        screen->didTapOnLike(*button);
    else
        screen->didTapOnAdd(*button);
    const auto titles = alertTitles();
    // Either the localized title or the raw key counts, so the check holds whichever of the two
    // the alert shows.
    const bool loginAlert = std::count(titles.begin(), titles.end(), localized(YCAccountLoginRequiredAlertView::kTitle)) > 0
        || std::count(titles.begin(), titles.end(), YCAccountLoginRequiredAlertView::kTitle) > 0;
    EXPECT_EQ(loginAlert, !c.signedIn);
    // Add rows check only whether the feed sheet opened and return before the request checks.
    if (c.button == "AddButton") {
        EXPECT_EQ(screen->actionSheet() != nullptr, c.signedIn);
        return;
    }
    // A signed-in like must post to this video's ratings path; signed out, no feed request at all
    // may follow the tap.
    if (c.signedIn)
        EXPECT_TRUE(waitFor([&] { return !feedRequests("/feeds/api/videos/" + m_id + "/ratings").empty(); }));
    else
        EXPECT_TRUE(feedRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(Account, AccountActionTest,
    ::testing::Values(AccountCase { "LikeSignedOutAsksToSignIn", false, "LikeButton" }, AccountCase { "LikeSignedInRates", true, "LikeButton" },
        AccountCase { "AddSignedOutAsksToSignIn", false, "AddButton" }, AccountCase { "AddSignedInOffersTheFeeds", true, "AddButton" }),
    [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, AddingToWatchLaterTellsTheApplication)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    signInEverywhere();
    show(screen);
    ASSERT_TRUE(waitForVideo());
    int added = 0;
    // The token is kept in a local for the whole test, and the handler counts each added-video
    // notification.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDetailViewControllerVideoAdded, [&](const auto&) { ++added; });
    screen->didTapOnAdd(*screen->playButton());
    // Choosing Watch Later in the sheet opened by the Add tap is what triggers the notification.
    ASSERT_TRUE(driver().clickDialogButton(localized("Watch_Later")));
    ASSERT_TRUE(waitFor([&] { return added == 1; }));
    EXPECT_EQ(alertTitles().back(), localized("Video_Added"));
}

struct FullscreenCase {
    std::string name;
    // True sends the F key; false double-taps the player container.
    bool byKey; // F, else a double-click on the picture
};

void PrintTo(const FullscreenCase& c, std::ostream* os) { *os << c.name; }

class FullscreenTest : public VideoDetailTest, public ::testing::WithParamInterface<FullscreenCase> { };

TEST_P(FullscreenTest, ThePictureFillsTheWindowAndEscapeLeaves)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    std::vector<std::string> seen;
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : { kMoviePlayerWillEnterFullscreenNotification, kMoviePlayerDidEnterFullscreenNotification, kMoviePlayerWillExitFullscreenNotification,
             kMoviePlayerDidExitFullscreenNotification })
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, [&seen, name](const auto&) { seen.push_back(name); }));
    auto& window = driver().window();
    // The container frame is saved before entering fullscreen so the frame after leaving can be
    // compared with it.
    const auto inside = screen->moviePlayerContainer()->frame();
    if (GetParam().byKey)
        EXPECT_TRUE(window.keyDown(platform::ui::Key::F, 0));
    else
        EXPECT_TRUE(driver().doubleTap(screen->moviePlayerContainer()));
    driver().settle();
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_TRUE(screen->playback().moviePlayerController()->isFullscreen());
    // In fullscreen the container fills the window bounds exactly.
    EXPECT_EQ(screen->moviePlayerContainer()->frame(), window.bounds());
    EXPECT_TRUE(window.keyDown(platform::ui::Key::Escape, 0));
    driver().settle();
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_FALSE(screen->playback().moviePlayerController()->isFullscreen());
    EXPECT_EQ(screen->moviePlayerContainer()->frame(), inside);
    // Each of the four notifications must arrive exactly once and in this order.
    EXPECT_EQ(seen, (std::vector<std::string> { kMoviePlayerWillEnterFullscreenNotification, kMoviePlayerDidEnterFullscreenNotification,
                        kMoviePlayerWillExitFullscreenNotification, kMoviePlayerDidExitFullscreenNotification }));
}

INSTANTIATE_TEST_SUITE_P(Ways, FullscreenTest, ::testing::Values(FullscreenCase { "KeyF", true }, FullscreenCase { "DoubleClick", false }),
    [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, ThePlayersControlsCarryTheToolbarAndAnswerTheKeys)
{
    using platform::ui::Key;
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitForPlaying(screen));
    const auto player = screen->playback().moviePlayerController();
    const auto view = screen->playerView();
    ASSERT_TRUE(view);
    // The toolbar lives inside the player view, so it fades together with the player's controls.
    EXPECT_EQ(screen->buttonsToolBar()->superview(), view);
    // After 3.5 seconds of playback the controls hide and the toolbar's alpha drops to 0.
    driver().advance(3.5);
    EXPECT_FALSE(view->controlsVisible());
    EXPECT_EQ(screen->buttonsToolBar()->alpha(), 0);

    auto& window = driver().window();
    EXPECT_TRUE(window.keyDown(Key::Space, 0));
    driver().settle();
    EXPECT_EQ(player->playbackState(), YCMoviePlayerController::Paused);
    // Thirty seconds while paused leave the controls visible at full alpha.
    driver().advance(30);
    EXPECT_TRUE(view->controlsVisible());
    EXPECT_EQ(screen->buttonsToolBar()->alpha(), 1);
    EXPECT_TRUE(window.keyDown(Key::K, 0));
    driver().settle();
    EXPECT_EQ(player->playbackState(), YCMoviePlayerController::Playing);
    const double before = player->currentPlaybackTime();
    EXPECT_TRUE(window.keyDown(Key::L, 0));
    // L jumps ten seconds ahead: from 3.5 the position becomes 13.5, within 0.01.
    EXPECT_NEAR(player->currentPlaybackTime(), before + 10, 0.01);

    // At the end of a single video the play button starts it over.
    EXPECT_TRUE(window.keyDown(Key::End, 0));
    driver().settle();
    // After End the view reports the end, playback has stopped and the controls show.
    EXPECT_TRUE(view->atEnd());
    EXPECT_NE(player->playbackState(), YCMoviePlayerController::Playing);
    EXPECT_TRUE(view->controlsVisible());
    EXPECT_TRUE(driver().tap(view->playPauseButton()));
    driver().advance(2);
    EXPECT_EQ(player->playbackState(), YCMoviePlayerController::Playing);
    // Two seconds after the tap the position is 2.0, so the play button restarted from the
    // beginning and did not resume at the end.
    EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.01);
}

TEST_F(VideoDetailTest, APlaybackFailureShowsOverThePictureAndRetryGoesOnWhereItStopped)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    show(screen);
    ASSERT_TRUE(waitForPlaying(screen));
    const auto player = screen->playback().moviePlayerController();
    driver().advance(20);
    // The fixture's player is cast to ManualMediaPlayer so the failure can be injected by hand
    // after 20 seconds of playback.
    std::static_pointer_cast<platform::media::ManualMediaPlayer>(player->mediaPlayer())->failPlayback(platform::Error("test", 1, "connection lost"));
    driver().settle();
    // The failure keeps the same controller and shows its message inside the player view rather
    // than as an alert.
    EXPECT_EQ(screen->playback().moviePlayerController(), player);
    ASSERT_TRUE(screen->playerView()->errorMessage());
    EXPECT_EQ(*screen->playerView()->errorMessage(), "connection lost");
    EXPECT_TRUE(alertTitles().empty());
    const auto fields = screen->playback().video();
    ASSERT_TRUE(fields);
    // The position reached before the failure, 20 seconds, is saved in the history for this video.
    EXPECT_NEAR(StoreServices::shared().history->lastPlayedPositionOfVideo(*fields), 20.0, 0.01);

    EXPECT_TRUE(driver().tap(screen->playerView()->retryButton()));
    // The wait requires a controller other than the failed one that has opened its media, so the
    // retry must replace the player.
    ASSERT_TRUE(waitFor([&] {
        const auto& now = screen->playback().moviePlayerController();
        return now && now != player && now->hasOpenedMedia();
    }));
    EXPECT_FALSE(screen->playerView()->errorMessage());
    // The new player resumes at the saved 20 seconds rather than at zero.
    EXPECT_NEAR(screen->playback().moviePlayerController()->currentPlaybackTime(), 20.0, 0.01);
}

TEST_F(VideoDetailTest, TheRouteOpensTheScreenAndListsOpenIt)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    // Registration must come before the factory call and the route lookups, which rely on it.
    registerVideoDetailScreens();
    auto opened = YCViewControllerFactory::newVideoDetailViewController({ .autoPlay = false });
    // On the phone idiom the factory returns the iPhone class of the screen.
    EXPECT_TRUE(std::dynamic_pointer_cast<KNVideoDetailViewControlleriPhone>(opened));
    EXPECT_TRUE(KNRoutes::find("video:" + m_id));
    EXPECT_TRUE(KNRoutes::find("playlist:PL0123"));
}

} // namespace
} // namespace kinora::testing
