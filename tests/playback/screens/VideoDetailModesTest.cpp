/*
 * These tests drive the video detail screen through a test driver and a test server whose answers
 * can be held and released. They check which pages each device shows in each mode and how a
 * playlist loads until its start entry plays. They also cover history records, tablet and phone
 * layouts, swipes, orientation, where action sheets anchor, adding to a playlist, and the cache
 * button and download rules. Each parameterized fixture pairs VideoDetailTest with a case struct
 * whose PrintTo and name lambda make the case name appear in test names and failure output. A test
 * typically calls openScreen, shows or embeds the screen, then waits on its asynchronous state
 * with waitFor before asserting.
 */
#include "platform/gdata/Query.h"
#include "platform/ui/View.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YCTabBarController.h"
#include "tests/playback/screens/VideoDetailTestSupport.h"
#include "ui/browse/YZListViewProtocol.h"

#include <optional>

namespace kinora::testing {
namespace {

using platform::ui::Rect;
using platform::ui::SwipeDirection;

// Collects the segment titles in index order; the result is empty when the bar has no segments.
std::vector<std::string> segmentTitles(const platform::ui::SegmentedControl& bar)
{
    std::vector<std::string> titles;
    for (int i = 0; i < bar.numberOfSegments(); ++i)
        titles.push_back(bar.titleForSegmentAtIndex(i));
    return titles;
}

// ---- Which pages each device shows, in each mode.

struct PagesCase {
    // A case names the device idiom, whether the screen is opened on a playlist, the localization
    // keys of the expected page titles in order, and the index of the page selected at first.
    std::string name;
    UserInterfaceIdiom idiom;
    bool playlist;
    std::vector<std::string> titleKeys;
    int firstPage;
};

// gtest prints a parameter with this overload in failure messages, so only the case name shows
// instead of the struct's raw bytes.
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class PagesTest : public VideoDetailTest, public ::testing::WithParamInterface<PagesCase> { };

TEST_P(PagesTest, PagesTitlesAndTheFirstPage)
{
    const auto& c = GetParam();
    openScreen(c.idiom, false);
    // A playlist case replaces the screen openScreen built with one opened on a long playlist
    // without autoplay.
    if (c.playlist) {
        const auto playlist = longPlaylist();
        ASSERT_TRUE(playlist);
        screen = KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = false });
    }
    show(screen);
    // Only the single-video screen waits for its video entry; the playlist screen's pages are
    // checked right after it is shown.
    if (!c.playlist) {
        ASSERT_TRUE(waitForVideo());
    }
    std::vector<std::string> expected;
    for (const auto& key : c.titleKeys)
        expected.push_back(localized(key));
    // The segment bar and the screen's own list of page titles must both match the localized keys,
    // in the same order.
    EXPECT_EQ(segmentTitles(*screen->innerTabBar()), expected);
    EXPECT_EQ(screen->pageTitles(), expected);
    ASSERT_EQ(screen->pages().size(), expected.size());
    EXPECT_EQ(screen->tabBarIndex(), c.firstPage);
    EXPECT_EQ(screen->innerTabBar()->selectedSegmentIndex(), c.firstPage);
    // The last page tells the modes apart: the playlist's list in playlist mode, the related
    // videos otherwise.
    const auto last = screen->pages().back();
    if (c.playlist) {
        EXPECT_EQ(last, screen->playlistViewVideosController());
    }
    else
        EXPECT_EQ(last, screen->relatedVideosViewController());
}

// A phone video shows three pages and starts on Info (0). A tablet video adds More and starts on
// index 3, Suggestions. Both playlist cases start on index 2, the Playlists page.
INSTANTIATE_TEST_SUITE_P(Devices, PagesTest,
    ::testing::Values(PagesCase { "PhoneVideo", UserInterfaceIdiom::Phone, false, { "Info", "Comments", "Suggestions" }, 0 },
        PagesCase { "PhonePlaylist", UserInterfaceIdiom::Phone, true, { "Info", "Comments", "Playlists" }, 2 },
        PagesCase { "TabletVideo", UserInterfaceIdiom::Pad, false, { "Info", "Comments", "More", "Suggestions" }, 3 },
        PagesCase { "TabletPlaylist", UserInterfaceIdiom::Pad, true, { "Info", "Comments", "Playlists" }, 2 }),
    [](const auto& info) { return info.param.name; });

// ---- Playlist mode.

struct PlaylistStartCase {
    std::string name;
    UserInterfaceIdiom idiom;
    int startIndex;
    int pagesBeforePlaying; // playlist pages of 50 requested before the start entry plays
};

void PrintTo(const PlaylistStartCase& c, std::ostream* os) { *os << c.name; }

class PlaylistStartTest : public VideoDetailTest, public ::testing::WithParamInterface<PlaylistStartCase> { };

TEST_P(PlaylistStartTest, TheLoadingLabelStaysUntilTheStartEntryIsSelectedAndPlays)
{
    const auto& c = GetParam();
    openScreen(c.idiom, true);
    const auto playlist = longPlaylist();
    ASSERT_TRUE(playlist);
    // The feed path relative to the test server is the playlist's full feed URL minus the server's
    // base URL. It is then cut at the first '?', so holding and counting match every page whatever
    // its start-index.
    const std::string feedPath = platform::gdata::Query(playlist->contentSource()).feedURL().substr(server().baseUrl().size());
    const std::string path = feedPath.substr(0, feedPath.find('?'));
    screen = KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = true, .playlistStartIndex = c.startIndex, .authRequired = true });
    // Clearing the log first lets feedRequests later count only this screen's page requests.
    server().clearRequests();
    // Answers are held before show, so the first page cannot arrive before the loading checks
    // below.
    server().holdAnswers(path);
    show(screen);
    EXPECT_EQ(screen->title(), playlist->title());
    const auto list = screen->playlistViewVideosController();
    ASSERT_TRUE(list);
    // The playlist list asks for pages of 50, with pull to refresh off and authentication on, as
    // the request set authRequired.
    EXPECT_EQ(list->pageSize(), 50);
    EXPECT_TRUE(list->disablePullToRefresh());
    EXPECT_TRUE(list->authRequired());
    // Each page is held in turn: until the page holding the start entry is in, nothing plays.
    for (int page = 1; page <= c.pagesBeforePlaying; ++page) {
        ASSERT_TRUE(waitHeld(1)) << "page " << page;
        EXPECT_FALSE(screen->loadingMaskView()->isHidden()) << "page " << page;
        EXPECT_FALSE(screen->playback().moviePlayerController()) << "page " << page;
        EXPECT_FALSE(screen->playback().selectedRow()) << "page " << page;
        // The hold is renewed only while more pages are expected. After the last release, the page
        // holding the start entry is answered and any later request goes through.
        server().releaseHeldAnswers();
        if (page < c.pagesBeforePlaying)
            server().holdAnswers(path);
    }
    // Only after that page arrives does a player appear and the loading label hide.
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    EXPECT_TRUE(screen->loadingMaskView()->isHidden());
    // With start index 60 and pages of 50, entry 60 lies in the second page, so pages starting at
    // 1 and 51 are both fetched first.
    EXPECT_EQ(screen->playback().selectedRow(), c.startIndex);
    const auto entry = list->entryAtIndex(c.startIndex);
    ASSERT_TRUE(entry);
    EXPECT_EQ(screen->playback().video()->videoID, YCFeedStringGenerator::videoIdOfVideo(*entry));
    EXPECT_EQ(screen->video(), entry);
    EXPECT_EQ(screen->infoViewController()->video(), entry);
    ASSERT_TRUE(list->listView());
    // The selected item is row startIndex of section 0 in the playlist's list view.
    EXPECT_EQ(list->listView()->indexPathForSelectedItem(), (platform::ui::IndexPath { 0, c.startIndex }));
    // Scrolled to it.
    driver().finishAnimations();
    const auto visible = list->listView()->indexPathsForVisibleItems();
    EXPECT_NE(std::find(visible.begin(), visible.end(), platform::ui::IndexPath { 0, c.startIndex }), visible.end());
    // Any request whose query lacks start-index=51 is recorded as "1", so the list only tells the
    // first and second pages apart.
    std::vector<std::string> starts;
    for (const auto& request : feedRequests(path))
        starts.push_back(request.query.find("start-index=51") != std::string::npos ? "51" : "1");
    EXPECT_EQ(static_cast<int>(starts.size()), c.pagesBeforePlaying);
    // Only the two-page cases check the order: first page, then second.
    if (c.pagesBeforePlaying == 2) {
        EXPECT_EQ(starts, (std::vector<std::string> { "1", "51" }));
    }
    // The title stays the playlist's.
    EXPECT_EQ(screen->title(), playlist->title());
}

// The first entry needs only the first page; entry 60 needs two on both devices.
INSTANTIATE_TEST_SUITE_P(Starts, PlaylistStartTest,
    ::testing::Values(PlaylistStartCase { "PhoneFirstEntry", UserInterfaceIdiom::Phone, 0, 1 },
        PlaylistStartCase { "PhoneEntry60LoadsTheSecondPageFirst", UserInterfaceIdiom::Phone, 60, 2 },
        PlaylistStartCase { "TabletEntry60LoadsTheSecondPageFirst", UserInterfaceIdiom::Pad, 60, 2 }),
    [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, AStartIndexPastTheLastEntrySaysThePlaylistHasNoSuchVideo)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    const auto playlist = longPlaylist();
    ASSERT_TRUE(playlist);
    // Start index 500 is past the last entry, so no page can hold it.
    screen = KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = true, .playlistStartIndex = 500 });
    show(screen);
    const auto list = screen->playlistViewVideosController();
    // Every page is loaded looking for it, then the label says so and stays.
    ASSERT_TRUE(waitFor([&] { return screen->loadingMaskView()->text() == localized("No_Video_In_Playlist"); }));
    EXPECT_FALSE(screen->loadingMaskView()->isHidden());
    // All entries were fetched: the service reports no more, and the result count equals the
    // playlist's count hint.
    EXPECT_FALSE(list->service()->hasMore());
    EXPECT_EQ(static_cast<std::int64_t>(list->results()->size()), playlist->countHint());
    EXPECT_FALSE(screen->playback().moviePlayerController());
}

TEST_F(VideoDetailTest, PickingAnotherPlaylistEntryUpdatesThePagesAndPlaysIt)
{
    openScreen(UserInterfaceIdiom::Pad, true);
    const auto playlist = longPlaylist();
    ASSERT_TRUE(playlist);
    screen = KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = true });
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    const auto list = screen->playlistViewVideosController();
    // The comments page is on screen, so its new query loads at once.
    screen->setTabBarIndex(1);
    const auto comments = screen->commentsViewController();
    ASSERT_TRUE(waitLoaded(comments));
    // Both buttons get the highlight colour first, so the checks after the pick show it resets
    // them to white.
    screen->likeButton()->setTitleColor(kinora::YCPalette::toolBarButtonHightlightedColor());
    screen->dislikeButton()->setTitleColor(kinora::YCPalette::toolBarButtonHightlightedColor());
    // The current player is kept so the last wait can demand a different one.
    const auto before = screen->playback().moviePlayerController();

    // Selecting row 3 of section 0 makes entry 3 the screen's video at once, before any player is
    // replaced.
    list->selectAtIndexPath({ 0, 3 });
    const auto entry = list->entryAtIndex(3);
    ASSERT_TRUE(entry);
    EXPECT_EQ(screen->playback().selectedRow(), 3);
    EXPECT_EQ(screen->video(), entry);
    EXPECT_EQ(screen->infoViewController()->video(), entry);
    ASSERT_TRUE(screen->sideInfoViewController());
    EXPECT_EQ(screen->sideInfoViewController()->video(), entry);
    EXPECT_EQ(screen->likeButton()->titleColorForState(platform::ui::ControlStateNormal), platform::ui::Color::rgba(1, 1, 1));
    EXPECT_EQ(screen->dislikeButton()->titleColorForState(platform::ui::ControlStateNormal), platform::ui::Color::rgba(1, 1, 1));
    // The comments query switches to the new entry's comment URL. Its results are cleared until
    // that load finishes.
    ASSERT_TRUE(comments->feedsQuery());
    EXPECT_EQ(comments->feedsQuery()->feedURL(), platform::gdata::Query(*YCFeedStringGenerator::commentURLOfVideo(*entry)).feedURL());
    EXPECT_FALSE(comments->results());
    ASSERT_TRUE(waitLoaded(comments));
    EXPECT_TRUE(comments->results());
    // Waiting for a player that differs from the earlier one shows that the picked entry is being
    // played.
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() && screen->playback().moviePlayerController() != before; }));
    EXPECT_EQ(screen->playback().video()->videoID, YCFeedStringGenerator::videoIdOfVideo(*entry));
}

TEST_F(VideoDetailTest, APlaylistOpenedWithoutPlayingShowsItsEntriesToPick)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    const auto playlist = longPlaylist();
    ASSERT_TRUE(playlist);
    // A start index of 4 without autoplay selects no row and starts nothing.
    screen = KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = false, .playlistStartIndex = 4 });
    show(screen);
    const auto list = screen->playlistViewVideosController();
    ASSERT_TRUE(waitFor([&] { return list->results() && !list->results()->empty(); }));
    EXPECT_TRUE(screen->loadingMaskView()->isHidden());
    EXPECT_FALSE(screen->playback().moviePlayerController());
    EXPECT_FALSE(screen->playback().selectedRow());
    // The play button starts the playlist from its first entry.
    screen->didTapOnPlay(*screen->playButton());
    // The play button picks row 0, not the start index 4.
    EXPECT_EQ(screen->playback().selectedRow(), 0);
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
}

// ---- Opened from the history.

TEST_F(VideoDetailTest, OpenedWithAHistoryRecordShowsItsTitleUntilTheEntryArrivesThenPlays)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    // The record holds only an ID and a title, so a title shown before the entry arrives can only
    // come from it.
    FeedVideoFields fields;
    fields.videoID = m_id;
    fields.title = "Watched before";
    ASSERT_TRUE(StoreServices::shared().history->insertVideoOfGDataVideo(fields).ok());
    const auto record = StoreServices::shared().history->videoForID(m_id);
    ASSERT_TRUE(record);
    screen = KNVideoDetailViewController::make({ .historyVideo = record, .autoPlay = true });
    // Video entry answers are held, so the record's title and the loading label can be seen before
    // the entry is answered.
    server().holdAnswers("/feeds/api/videos/");
    show(screen);
    ASSERT_TRUE(waitHeld(1));
    EXPECT_EQ(screen->title(), "Watched before");
    EXPECT_FALSE(screen->loadingMaskView()->isHidden());
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitForVideo());
    // Once the entry arrives, the title is taken from it rather than from the record.
    EXPECT_EQ(screen->title(), YCFeedStringGenerator::titleOfVideo(*screen->video()));
    EXPECT_TRUE(screen->loadingMaskView()->isHidden());
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    EXPECT_EQ(screen->playback().video()->videoID, m_id);
}

// ---- Layouts.

struct TabletLayoutCase {
    // A case holds a window size, the expected player frame, and whether the side info panel
    // shows.
    std::string name;
    double width, height;
    Rect player;
    bool sidePanel;
};

void PrintTo(const TabletLayoutCase& c, std::ostream* os) { *os << c.name; }

class TabletLayoutTest : public VideoDetailTest, public ::testing::WithParamInterface<TabletLayoutCase> { };

TEST_P(TabletLayoutTest, ThePlayerKeepsItsProportions)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Pad, false);
    driver().window().setFrame({ 0, 0, c.width, c.height });
    show(screen);
    ASSERT_TRUE(waitForVideo());
    // The Pad idiom must give the tablet subclass, whose layout is checked here.
    ASSERT_TRUE(dynamic_cast<KNVideoDetailViewControlleriPad*>(screen.get()));
    const auto player = screen->moviePlayerContainer()->frame();
    EXPECT_NEAR(player.x(), c.player.x(), 0.01);
    EXPECT_NEAR(player.y(), c.player.y(), 0.01);
    EXPECT_NEAR(player.width(), c.player.width(), 0.01);
    EXPECT_NEAR(player.height(), c.player.height(), 0.01);
    ASSERT_TRUE(screen->sideInfoViewController());
    EXPECT_EQ(!screen->sideInfoViewController()->view()->isHidden(), c.sidePanel);
    const auto pages = screen->tabViewContainer()->frame();
    if (c.sidePanel) {
        const auto panel = screen->sideInfoViewController()->view()->frame();
        // With the side panel, the panel sits just below the player and matches its width, and the
        // pages start at the player's right edge.
        EXPECT_NEAR(panel.y(), player.height(), 0.01);
        EXPECT_NEAR(panel.width(), player.width(), 0.01);
        EXPECT_NEAR(pages.x(), player.width(), 0.01);
    } else {
        // Without the side panel, the pages start 40 points below the player's bottom edge.
        EXPECT_NEAR(pages.y(), player.height() + 40, 0.01);
    }
}

// Each player height is 9/16 of its width: 554 gives 311.625, 768 gives 432, and 693 gives about
// 389.8. The two landscape windows show the side panel; portrait does not.
INSTANTIATE_TEST_SUITE_P(Windows, TabletLayoutTest,
    ::testing::Values(TabletLayoutCase { "Landscape1024", 1024, 768, Rect { 0, 0, 554, 311.625 }, true },
        TabletLayoutCase { "Portrait768", 768, 1024, Rect { 0, 0, 768, 432 }, false },
        TabletLayoutCase { "Landscape1280Scaled", 1280, 800, Rect { 0, 0, 693, 693 * 311.625 / 554 }, true }),
    [](const auto& info) { return info.param.name; });

struct SwipeCase {
    std::string name;
    bool onSegmentBar; // else on the player
    bool startRaised;
    // The swipe or drag direction; raised is the expected state of the pages afterwards.
    SwipeDirection direction;
    bool raised;
};

void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class PhoneSwipeTest : public VideoDetailTest, public ::testing::WithParamInterface<SwipeCase> { };

TEST_P(PhoneSwipeTest, ASwipeRaisesOrLowersThePagesOverThePlayer)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    driver().window().setFrame({ 0, 0, 320, 568 });
    show(screen);
    ASSERT_TRUE(waitForVideo());
    auto* phone = dynamic_cast<KNVideoDetailViewControlleriPhone*>(screen.get());
    ASSERT_TRUE(phone);
    // The pages are put in the case's starting position, and settle lets the layout apply before
    // the frames are checked.
    phone->setFullsizeTabViews(c.startRaised, false);
    driver().settle();
    // On a 320-point-wide window the player is 320 by 180, again 9 to 16.
    EXPECT_EQ(screen->moviePlayerContainer()->frame(), (Rect { 0, 0, 320, 180 }));
    const double lowered = 180 + 6, raised = 45 + 6; // the segment bar inside its 41-point strip
    EXPECT_EQ(screen->innerTabBar()->frame().y(), c.startRaised ? raised : lowered);
    if (c.onSegmentBar) {
        driver().swipe(screen->innerTabBar(), c.direction, 100);
    } else {
        // Beside the play button and below the toolbar, which keep their own touches.
        const bool up = c.direction == SwipeDirection::Up;
        // An upward drag runs from y 150 to 50 in the player, a downward one from 40 to 140, both
        // at x 40. The point is converted to window coordinates by passing nullptr.
        const auto from = screen->moviePlayerContainer()->convertPointToView({ 40, up ? 150.0 : 40.0 }, nullptr);
        driver().drag(from, { from.x, from.y + (up ? -100 : 100) }, 4);
    }
    EXPECT_EQ(phone->fullsizeTabViews(), c.raised);
    // An animation is expected only when the position changes. The last case starts raised and
    // stays raised, so none is checked.
    if (c.raised != c.startRaised) {
        // The move is animated over 0.3 s on the manual clock.
        EXPECT_GT(platform::ui::View::activeAnimationCount(), 0);
        driver().advance(0.3);
        driver().settle();
        EXPECT_EQ(platform::ui::View::activeAnimationCount(), 0);
    }
    EXPECT_EQ(screen->innerTabBar()->frame().y(), c.raised ? raised : lowered);
    // The pages sit just below the bar's 41-point strip: 45 + 41 = 86 when raised, 180 + 41 = 221
    // when lowered.
    EXPECT_EQ(screen->tabViewContainer()->frame().y(), (c.raised ? 45 : 180) + 41);
    // In both positions the pages reach the container's bottom edge.
    EXPECT_EQ(screen->tabViewContainer()->frame().maxY(), screen->container()->bounds().height());
}

// Swipes on the player and on the segment bar have the same effect, and an upward swipe when
// already raised changes nothing.
INSTANTIATE_TEST_SUITE_P(Swipes, PhoneSwipeTest,
    ::testing::Values(SwipeCase { "UpOnThePlayerRaises", false, false, SwipeDirection::Up, true },
        SwipeCase { "UpOnTheSegmentBarRaises", true, false, SwipeDirection::Up, true },
        SwipeCase { "DownOnThePlayerLowers", false, true, SwipeDirection::Down, false },
        SwipeCase { "DownOnTheSegmentBarLowers", true, true, SwipeDirection::Down, false },
        SwipeCase { "UpWhenRaisedStaysRaised", false, true, SwipeDirection::Up, true }),
    [](const auto& info) { return info.param.name; });

struct ShortScreenCase {
    std::string name;
    double windowHeight;
    bool raisedByTouch;
};

void PrintTo(const ShortScreenCase& c, std::ostream* os) { *os << c.name; }

class PhoneShortScreenTest : public VideoDetailTest, public ::testing::WithParamInterface<ShortScreenCase> { };

TEST_P(PhoneShortScreenTest, TheFirstTouchOnTheSegmentBarRaisesThePagesOnce)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    driver().window().setFrame({ 0, 0, 320, c.windowHeight });
    show(screen);
    ASSERT_TRUE(waitForVideo());
    auto* phone = dynamic_cast<KNVideoDetailViewControlleriPhone*>(screen.get());
    ASSERT_TRUE(phone);
    ASSERT_TRUE(driver().tap(screen->innerTabBar()));
    driver().finishAnimations();
    // Only the 480-point window raises the pages on the first tap; the 568-point one leaves them
    // down.
    EXPECT_EQ(phone->fullsizeTabViews(), c.raisedByTouch);
    // Only once: lowered again, a second touch leaves it down.
    phone->setFullsizeTabViews(false, false);
    ASSERT_TRUE(driver().tap(screen->innerTabBar()));
    driver().finishAnimations();
    EXPECT_FALSE(phone->fullsizeTabViews());
}

INSTANTIATE_TEST_SUITE_P(Screens, PhoneShortScreenTest,
    ::testing::Values(ShortScreenCase { "ShortWindowRaises", 480, true }, ShortScreenCase { "TallWindowDoesNot", 568, false }),
    [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, APhoneInLandscapeShowsThePlayerAloneWithoutTheBars)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    // A window 568 wide and 320 high is in landscape.
    driver().window().setFrame({ 0, 0, 568, 320 });
    // The screen is embedded in navigation and tab controllers so hiding of both bars can be
    // observed.
    navigation = std::make_shared<YCNavigationController>(screen);
    auto tabs = std::make_shared<YCTabBarController>();
    tabs->setViewControllers({ navigation });
    driver().setRootViewController(tabs);
    driver().settle();
    ASSERT_TRUE(waitForVideo());
    EXPECT_TRUE(waitFor([&] { return navigation->navigationBarHidden(); }));
    // In landscape the player fills the container and the whole window, and the segment bar and
    // pages are hidden.
    EXPECT_EQ(screen->moviePlayerContainer()->frame().size, screen->container()->bounds().size);
    EXPECT_TRUE(screen->innerTabBar()->isHidden());
    EXPECT_TRUE(screen->tabViewContainer()->isHidden());
    EXPECT_TRUE(tabs->tabBarHidden());
    EXPECT_EQ(screen->moviePlayerContainer()->frame().size, driver().window().bounds().size);
    // Back in portrait the bars return and the pages show below the player.
    driver().window().setFrame({ 0, 0, 320, 568 });
    driver().settle();
    // The bars change after the layout pass that found the new shape.
    EXPECT_TRUE(waitFor([&] { return !navigation->navigationBarHidden(); }));
    EXPECT_FALSE(tabs->tabBarHidden());
    EXPECT_FALSE(screen->tabViewContainer()->isHidden());
    // Back in portrait the player returns to 320 by 180.
    EXPECT_EQ(screen->moviePlayerContainer()->frame(), (Rect { 0, 0, 320, 180 }));
}

// A phone's tab bar turns only while a video is on screen: from the detail screen's
// appearance until it goes, and while its player is full screen.
TEST_F(VideoDetailTest, APhoneTurnsOnlyWhileTheDetailScreenShows)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    // The root starts on a plain controller, so no detail screen shows yet and the tabs allow
    // portrait only.
    navigation = std::make_shared<YCNavigationController>(std::make_shared<platform::ui::ViewController>());
    auto tabs = std::make_shared<YCTabBarController>();
    tabs->setViewControllers({ navigation });
    driver().setRootViewController(tabs);
    driver().settle();
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), platform::ui::InterfaceOrientationMaskPortrait);
    // Pushing the detail screen allows every orientation; popping it returns to portrait only.
    navigation->pushViewController(screen, false);
    driver().settle();
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), platform::ui::InterfaceOrientationMaskAll);
    navigation->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), platform::ui::InterfaceOrientationMaskPortrait);
}

TEST_F(VideoDetailTest, OnAPhoneTheNavigationBarTakesTheToolbarLookWhileTheScreenShows)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    show(screen);
    ASSERT_TRUE(waitForVideo());
    const auto bar = navigation->navigationBar();
    ASSERT_TRUE(bar->backgroundImage());
    // While the detail screen is on top, the bar shows the toolbar image.
    EXPECT_EQ(bar->backgroundImage(), platform::ui::Image::imageNamed("tool_bar_bg.png"));
    // Pushing another controller over the screen gives the bar back its usual navigation image.
    navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    driver().settle();
    EXPECT_EQ(bar->backgroundImage(), platform::ui::Image::imageNamed("navi_bar_bg.png"));
}

// ---- Where the sheets come from.

struct SheetCase {
    std::string name;
    UserInterfaceIdiom idiom;
    std::string sheet; // "add", "quality" or "download"
    platform::ui::ActionSheet::Origin origin;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class SheetOriginTest : public VideoDetailTest, public ::testing::WithParamInterface<SheetCase> { };

TEST_P(SheetOriginTest, APhoneShowsSheetsFromTheTabBarATabletFromTheirButtons)
{
    const auto& c = GetParam();
    openScreen(c.idiom, true);
    signInEverywhere();
    navigation = std::make_shared<YCNavigationController>(screen);
    auto tabs = std::make_shared<YCTabBarController>();
    tabs->setViewControllers({ navigation });
    driver().setRootViewController(tabs);
    driver().settle();
    // Waits until the playback has a player and at least one quality before any sheet is
    // requested.
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr && !screen->playback().qualities().empty(); }));
    std::shared_ptr<platform::ui::ActionSheet> sheet;
    if (c.sheet == "add") {
        screen->didTapOnAdd(*screen->playButton());
        sheet = screen->actionSheet();
    } else if (c.sheet == "quality") {
        screen->didTapOnQualiry(*screen->playButton());
        sheet = screen->actionSheet();
    } else {
        screen->didTapOnCache();
        sheet = screen->downloadActionSheet();
    }
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->origin(), c.origin);
    // Each origin is checked against its own anchor: the tab bar, the buttons toolbar, or the
    // cache bar button item.
    if (c.origin == platform::ui::ActionSheet::Origin::TabBar) {
        EXPECT_EQ(sheet->originView(), tabs->tabBar());
    }
    if (c.origin == platform::ui::ActionSheet::Origin::Rect) {
        EXPECT_EQ(sheet->originView(), screen->buttonsToolBar());
    }
    if (c.origin == platform::ui::ActionSheet::Origin::BarButtonItem) {
        EXPECT_EQ(sheet->originBarButtonItem(), screen->cacheButton());
    }
}

// A phone shows all three sheets from the tab bar. A tablet shows add and quality from a rect in
// the buttons toolbar, and download from the cache button item.
INSTANTIATE_TEST_SUITE_P(Sheets, SheetOriginTest,
    ::testing::Values(SheetCase { "PhoneAdd", UserInterfaceIdiom::Phone, "add", platform::ui::ActionSheet::Origin::TabBar },
        SheetCase { "PhoneQuality", UserInterfaceIdiom::Phone, "quality", platform::ui::ActionSheet::Origin::TabBar },
        SheetCase { "PhoneDownload", UserInterfaceIdiom::Phone, "download", platform::ui::ActionSheet::Origin::TabBar },
        SheetCase { "TabletAdd", UserInterfaceIdiom::Pad, "add", platform::ui::ActionSheet::Origin::Rect },
        SheetCase { "TabletQuality", UserInterfaceIdiom::Pad, "quality", platform::ui::ActionSheet::Origin::Rect },
        SheetCase { "TabletDownload", UserInterfaceIdiom::Pad, "download", platform::ui::ActionSheet::Origin::BarButtonItem }),
    [](const auto& info) { return info.param.name; });

// ---- Adding to one of the user's playlists.

struct PickCase {
    std::string name;
    bool tokenExpires; // the service refuses the addition
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PlaylistPickerTest : public VideoDetailTest, public ::testing::WithParamInterface<PickCase> { };

TEST_P(PlaylistPickerTest, PickingAPlaylistAddsTheVideoToIt)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    signInEverywhere();
    show(screen);
    ASSERT_TRUE(waitForVideo());
    int added = 0;
    // Counts VideoAdded notifications, so a refused addition can be shown to post none.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDetailViewControllerVideoAdded, [&](const auto&) { ++added; });
    screen->didTapOnAdd(*screen->playButton());
    // The add sheet's Playlists button opens the picker.
    ASSERT_TRUE(driver().clickDialogButton(localized("Playlists")));
    driver().finishAnimations();
    auto picker = std::dynamic_pointer_cast<YCNavigationController>(screen->playlistPicker());
    ASSERT_TRUE(picker);
    const auto presented = driver().presentedViewControllers();
    // The picker is presented as a form sheet.
    EXPECT_NE(std::find(presented.begin(), presented.end(), picker), presented.end());
    EXPECT_EQ(picker->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(picker->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), localized("Pick_A_Playlist"));
    EXPECT_TRUE(list->pickerMode());
    ASSERT_TRUE(list->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem()->title(), localized("Cancel"));
    ASSERT_TRUE(waitLoaded(list));
    // At least two entries are needed because row 1 is picked.
    ASSERT_TRUE(list->results() && list->results()->size() > 1);
    const auto playlist = list->entryAtIndex(1);
    // Expiring every token before the pick makes the service refuse the POST that follows.
    if (c.tokenExpires)
        server().expireAllTokens();
    server().clearRequests();
    // Picking row 1 closes the picker before the addition's answer arrives.
    list->selectAtIndexPath({ 0, 1 });
    driver().finishAnimations();
    EXPECT_TRUE(driver().presentedViewControllers().empty());
    // The playlist's feed path, relative to the server and cut at '?', finds the addition request
    // in the log.
    const std::string path = platform::gdata::Query(playlist->contentSource()).feedURL().substr(server().baseUrl().size());
    ASSERT_TRUE(waitFor([&] { return !alertTitles().empty(); }));
    const auto posts = feedRequests(path.substr(0, path.find('?')));
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front().method, "POST");
    // On refusal a failure alert shows and no notification is posted, and the return skips reading
    // the feed.
    if (c.tokenExpires) {
        EXPECT_EQ(alertTitles().back(), localized("Failed_To_Add_Video"));
        EXPECT_EQ(added, 0);
        return;
    }
    EXPECT_EQ(alertTitles().back(), localized("Video_Added"));
    EXPECT_EQ(added, 1);
    // The playlist's feed now holds the video.
    auto videos = YCBaseTableFactory::videoListViewControllerWithURL(playlist->contentSource(), false);
    // Pages of 50 with authentication, as the playlist page uses.
    videos->setPageSize(50);
    videos->setAuthRequired(true);
    videos->reload();
    ASSERT_TRUE(waitLoaded(videos));
    // Every page, wherever the service put it.
    for (int page = 0; page < 10 && videos->service() && videos->service()->hasMore(); ++page) {
        videos->loadMore();
        ASSERT_TRUE(waitLoaded(videos));
    }
    ASSERT_TRUE(videos->results());
    bool found = false;
    for (const auto& entry : *videos->results())
        found = found || (entry && YCFeedStringGenerator::videoIdOfVideo(*entry) == m_id);
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Service, PlaylistPickerTest,
    ::testing::Values(PickCase { "Accepts", false }, PickCase { "Refuses", true }), [](const auto& info) { return info.param.name; });

TEST_F(VideoDetailTest, CancelClosesThePlaylistPickerWithoutAdding)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    signInEverywhere();
    show(screen);
    ASSERT_TRUE(waitForVideo());
    screen->didTapOnAdd(*screen->playButton());
    ASSERT_TRUE(driver().clickDialogButton(localized("Playlists")));
    driver().finishAnimations();
    auto picker = std::dynamic_pointer_cast<YCNavigationController>(screen->playlistPicker());
    ASSERT_TRUE(picker);
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(picker->topViewController());
    // Clearing the log leaves only requests made after the cancel to check.
    server().clearRequests();
    list->navigationItem()->leftBarButtonItem()->performAction();
    driver().finishAnimations();
    EXPECT_TRUE(driver().presentedViewControllers().empty());
    EXPECT_FALSE(screen->playlistPicker());
    // A POST here would mean an addition was sent despite the cancel.
    for (const auto& request : server().requests())
        EXPECT_NE(request.method, "POST") << request.path;
}

// ---- The download rules.

struct CacheButtonCase {
    std::string name;
    bool offlineFeatures;
    // The download state stored for the video before play starts; none means nothing stored.
    std::optional<std::int32_t> stored;
    bool offered;
    // The button's title when offered: the key of the download's state.
    std::string titleKey { "Cache" };
};

void PrintTo(const CacheButtonCase& c, std::ostream* os) { *os << c.name; }

class CacheButtonTest : public VideoDetailTest, public ::testing::WithParamInterface<CacheButtonCase> { };

TEST_P(CacheButtonTest, TheCacheButtonIsOfferedWhenTheStreamsArrive)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    OfflineFeatures::setEnabled(c.offlineFeatures);
    show(screen);
    ASSERT_TRUE(waitForVideo());
    if (c.stored)
        storeVideo(*c.stored);
    screen->didTapOnPlay(*screen->playButton());
    // The button decision is checked only once the qualities are in and the spinner has stopped.
    ASSERT_TRUE(waitFor([&] { return !screen->playback().qualities().empty() && !screen->spinner()->isAnimating(); }));
    // Offered means the cache button is the right bar item.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem() == screen->cacheButton(), c.offered);
    if (c.offered) {
        EXPECT_EQ(screen->cacheButton()->title(), localized(c.titleKey));
    }
}

// A finished download hides the button. Queued, paused and failed downloads keep it, titled with
// their state. With offline features off it is never offered.
INSTANTIATE_TEST_SUITE_P(Rules, CacheButtonTest,
    ::testing::Values(CacheButtonCase { "NotStored", true, std::nullopt, true }, CacheButtonCase { "Downloaded", true, KNVideoState::Finished, false },
        CacheButtonCase { "QueuedNotFinished", true, KNVideoState::Queued, true, "Queued" },
        CacheButtonCase { "PausedSaysSo", true, KNVideoState::Paused, true, "Paused" },
        CacheButtonCase { "FailedSaysSo", true, KNVideoState::Failed, true, "Download_Failed" },
        CacheButtonCase { "OfflineFeaturesOff", false, std::nullopt, false }),
    [](const auto& info) { return info.param.name; });

// After a quality is chosen the button follows the download; a second tap says the video
// is on its way instead of offering the qualities again.
TEST_F(VideoDetailTest, TheCacheButtonFollowsTheDownloadAndASecondTapSaysSo)
{
    openScreen(UserInterfaceIdiom::Phone, false);
    // Automatic download is off so a quality must be chosen through the sheet.
    Preferences::setBool(false, keys::kAutoDownload);
    show(screen);
    ASSERT_TRUE(waitForVideo());
    screen->didTapOnPlay(*screen->playButton());
    ASSERT_TRUE(waitFor([&] { return !screen->playback().qualities().empty() && !screen->spinner()->isAnimating(); }));
    ASSERT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->cacheButton());
    EXPECT_EQ(screen->cacheButton()->title(), localized("Cache"));

    screen->didTapOnCache();
    ASSERT_TRUE(screen->downloadActionSheet() && screen->downloadActionSheet()->isVisible()) << ::testing::PrintToString(alertTitles());
    // The first quality, as its button does.
    screen->clickedButtonAtIndex(*screen->downloadActionSheet(), 0);
    // The sheet is dismissed without animation after its first button is handled.
    screen->downloadActionSheet()->dismissWithClickedButtonIndex(0, false);
    driver().finishAnimations();
    // Choosing a quality stores the video in the cache, and the button then reads Queued.
    const auto stored = StoreServices::shared().cache->videoOfGDataVideo(*screen->playback().video());
    ASSERT_TRUE(stored);
    EXPECT_EQ(screen->cacheButton()->title(), localized("Queued"));

    // The download's bytes, as its worker writes them, show each second.
    stored->setState(KNVideoState::Downloading);
    stored->setSize(1000);
    stored->setBytesWrtten(420);
    driver().advance(1.0);
    // 420 of 1000 bytes gives 42%, shown once the manual clock advances by one second.
    EXPECT_EQ(screen->cacheButton()->title(), "42%");
    stored->setState(KNVideoState::Finished);
    driver().advance(1.0);
    EXPECT_EQ(screen->cacheButton()->title(), localized("Downloaded"));

    // Alerts are counted first so only those shown by the second tap are compared.
    const auto before = alertTitles().size();
    const auto sheet = screen->downloadActionSheet();
    screen->didTapOnCache();
    // The same sheet pointer means no new sheet of qualities was made.
    EXPECT_EQ(screen->downloadActionSheet(), sheet) << "no new sheet of qualities";
    const auto titles = alertTitles();
    EXPECT_EQ(std::vector<std::string>(titles.begin() + static_cast<std::ptrdiff_t>(before), titles.end()),
        std::vector<std::string> { localized("Video_Already_Cached") });
}

struct TryToDownloadCase {
    std::string name;
    std::optional<std::int32_t> stored;
    // Written to the kAutoDownload preference before the screen shows.
    bool autoDownload;
    bool withRecord;  // a quality's record, else none (the manager picks)
    bool playing;     // the player has an address
    std::string alertKey; // empty: none
    bool queued;      // the download manager got the video
};

void PrintTo(const TryToDownloadCase& c, std::ostream* os) { *os << c.name; }

class TryToDownloadTest : public VideoDetailTest, public ::testing::WithParamInterface<TryToDownloadCase> { };

TEST_P(TryToDownloadTest, WhatADownloadRequestDoes)
{
    const auto& c = GetParam();
    openScreen(UserInterfaceIdiom::Phone, false);
    Preferences::setBool(c.autoDownload, keys::kAutoDownload);
    show(screen);
    ASSERT_TRUE(waitForVideo());
    // A player address exists only in the cases that start playback first.
    if (c.playing) {
        screen->didTapOnPlay(*screen->playButton());
        ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr && !screen->playback().qualities().empty(); }));
    }
    if (c.stored)
        storeVideo(*c.stored);
    // The record carries a title of 720p and the test server's stream URL for this video.
    platform::Dictionary record;
    record["title"] = platform::Value(std::string("720p"));
    record["url"] = platform::Value(server().streamUrl(m_id, 22));
    const auto before = alertTitles().size();
    screen->tryToDownload(c.withRecord ? std::optional(record) : std::nullopt);
    const auto titles = alertTitles();
    const std::vector<std::string> shown(titles.begin() + static_cast<std::ptrdiff_t>(before), titles.end());
    if (c.alertKey.empty()) {
        // The message naming the first unexpected alert is built only when the expectation fails,
        // so front() is not reached on an empty list.
        EXPECT_TRUE(shown.empty()) << shown.front();
    }
    else
        EXPECT_EQ(shown, std::vector<std::string> { localized(c.alertKey) });
    const auto stored = StoreServices::shared().cache->videoOfGDataVideo(*screen->playback().video());
    // A queued video must be in the Queued state, and when a record was given it must carry that
    // record's quality. When nothing was stored before and nothing queued, no record may exist.
    // Cases stored beforehand keep their record unchecked.
    if (c.queued) {
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->state(), KNVideoState::Queued);
        if (c.withRecord) {
            EXPECT_EQ(stored->quality(), "720p");
        }
    } else if (!c.stored) {
        EXPECT_FALSE(stored);
    }
}

// A finished video says already cached whatever the preference. A queued one says already in queue
// only without automatic download. A paused one counts as queued. With neither a record nor a
// playing address, caching fails.
INSTANTIATE_TEST_SUITE_P(Rules, TryToDownloadTest,
    ::testing::Values(TryToDownloadCase { "NewVideoWithAQualityQueues", std::nullopt, false, true, false, "", true },
        TryToDownloadCase { "NewVideoWithoutAQualityQueuesThePlayingAddress", std::nullopt, false, false, true, "", true },
        TryToDownloadCase { "NoAddressAtAllFails", std::nullopt, false, false, false, "Cache_Failed", false },
        TryToDownloadCase { "DownloadedSaysSo", KNVideoState::Finished, false, true, false, "Video_Already_Cached", false },
        TryToDownloadCase { "DownloadedSaysSoWithAutomaticDownload", KNVideoState::Finished, true, true, false, "Video_Already_Cached", false },
        TryToDownloadCase { "QueuedSaysSo", KNVideoState::Queued, false, true, false, "Video_Already_In_Queue", false },
        TryToDownloadCase { "QueuedWithAutomaticDownloadSaysNothing", KNVideoState::Queued, true, true, false, "", false },
        TryToDownloadCase { "PausedSaysItIsQueued", KNVideoState::Paused, false, true, false, "Video_Already_In_Queue", false }),
    [](const auto& info) { return info.param.name; });

// The product can let the download manager pick the quality: no sheet then.
class DefaultQualityPhone : public KNVideoDetailViewControlleriPhone {
protected:
    // Always true, so every cache tap on this subclass takes the default-quality path.
    bool downloadInDefaultQuality() const override { return true; }
};

TEST_F(VideoDetailTest, WithDownloadInDefaultQualityTheCacheButtonQueuesAtOnce)
{
    openScreen(UserInterfaceIdiom::Phone, true);
    // The subclass is built directly and given its request, then used as the screen in place of
    // the one openScreen made.
    auto phone = std::make_shared<DefaultQualityPhone>();
    phone->setRequest({ .videoID = m_id, .autoPlay = true });
    screen = phone;
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->playback().moviePlayerController() != nullptr; }));
    screen->didTapOnCache();
    // No sheet of qualities is made, and the video is already queued after the single tap.
    EXPECT_FALSE(screen->downloadActionSheet());
    const auto stored = StoreServices::shared().cache->videoOfGDataVideo(*screen->playback().video());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->state(), KNVideoState::Queued);
}

} // namespace
} // namespace kinora::testing
