/*
 * Drives the history list screen through the shared library fixture. Each test calls open() for a
 * fresh store, records watches with addWatched, then shows a YCHistoryListViewController inside a
 * navigation controller and tab bar. It then reads the rows back through YCHistoryCellProtocol.
 * showHistory, parts and titles use the fixture's driver and shared services, so they only work
 * after open(). The cases cover ordering by last watch, hiding the list while the history is
 * disabled, each row's download mark and quick-download button, opening the detail screen on tap,
 * and search and clear-all.
 */
#include "tests/ui/library/LibraryTestSupport.h"

#include "service/YCStringUtil.h"
#include "ui/library/YCHistoryCellProtocol.h"
#include "ui/library/YCHistoryListViewController.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

// Adds history-screen helpers to LibraryTest; it keeps no state of its own.
class HistoryScreenTest : public LibraryTest {
protected:
    // Builds a new history screen and makes it the only tab's first screen through show(), which
    // finishes animations so the list is laid out before the caller reads it.
    std::shared_ptr<YCHistoryListViewController> showHistory()
    {
        auto screen = std::make_shared<YCHistoryListViewController>();
        show(screen);
        return screen;
    }
    // Returns the cell of the given row (row 0 is the top) as a history cell; the reference
    // dynamic_cast throws std::bad_cast if the list hands back another kind of cell.
    static YCHistoryCellProtocol& parts(YCHistoryListViewController& screen, int row)
    {
        auto cell = cellAt(*screen.listView(), row);
        EXPECT_TRUE(cell);
        return dynamic_cast<YCHistoryCellProtocol&>(*cell);
    }
    // Titles of every row that has a cell, top to bottom, read from each cell's title label.
    static std::vector<std::string> titles(YCHistoryListViewController& screen)
    {
        return rowTexts(*screen.listView(), [](View& cell) { return dynamic_cast<YCHistoryCellProtocol&>(cell).titleLabel()->text(); });
    }
};

TEST_F(HistoryScreenTest, ListsTheWatchedVideosNewestFirstWithTheirDetails)
{
    open();
    addWatched(1);
    addWatched(2);
    addWatched(3);
    // Watching video 1 again moves it to the top instead of adding a row, so three rows are
    // expected in the order 1, 3, 2.
    addWatched(1); // watched again: first
    auto screen = showHistory();
    EXPECT_EQ(screen->title(), localized("History"));
    EXPECT_EQ(titles(*screen), (std::vector<std::string> { "Watched 1", "Watched 3", "Watched 2" }));
    auto& first = parts(*screen, 0);
    EXPECT_EQ(first.authorLabel()->text(), "Author");
    // addWatched records a duration of 75, so the label must equal the service's own formatting of
    // that number rather than a literal string.
    EXPECT_EQ(first.durationLabel()->text(), YCStringUtil::formatDurationWithNumber(75.0));
    // Only non-empty is checked, because the text depends on the fixture's date source.
    EXPECT_FALSE(first.lastViewLabel()->text().empty());
}

TEST_F(HistoryScreenTest, TurningTheHistoryOffHidesTheListAndOnShowsItEmpty)
{
    open();
    addWatched(1);
    auto screen = showHistory();
    ASSERT_TRUE(driver().isOnScreen(std::static_pointer_cast<View>(screen->tableView())));
    // The history is disabled on the shared service while the screen is open; the screen must
    // follow without being reloaded.
    services().history->setEnabled(false);
    driver().finishAnimations();
    // Both the table and the search bar are gone while the history is off.
    EXPECT_FALSE(driver().isOnScreen(std::static_pointer_cast<View>(screen->tableView()))) << "hidden at once";
    EXPECT_FALSE(driver().isOnScreen(screen->searchBar()));
    services().history->setEnabled(true);
    driver().finishAnimations();
    EXPECT_TRUE(driver().isOnScreen(std::static_pointer_cast<View>(screen->tableView())));
    // Turning it back on shows the table, with no rows even though video 1 was watched before.
    EXPECT_TRUE(titles(*screen).empty());
}

TEST_F(HistoryScreenTest, OpensWhileTheHistoryIsOffWithTheListHidden)
{
    open();
    // The history is off before the screen exists, so this checks the state the screen starts in
    // rather than its reaction to a change.
    services().history->setEnabled(false);
    auto screen = showHistory();
    EXPECT_FALSE(driver().isOnScreen(std::static_pointer_cast<View>(screen->tableView())));
}

// One case of the download mark: whether quick download is on, the stored download state of video
// 1, and the expected visibility and selection of the row's cache button and label.
struct CacheMarkCase {
    std::string name;
    bool quickDownload;
    int state; // -1: not in the downloads
    bool buttonShown;
    bool buttonSelected;
    bool labelShown;
};

// Lets gtest print a case by its name in messages instead of its raw bytes.
void PrintTo(const CacheMarkCase& c, std::ostream* out) { *out << c.name; }

class HistoryCacheMarkTest : public HistoryScreenTest, public ::testing::WithParamInterface<CacheMarkCase> { };

TEST_P(HistoryCacheMarkTest, TheRowShowsWhetherTheVideoIsDownloaded)
{
    const auto& c = GetParam();
    open();
    // Set after open(), which installs this test's download service, and before the screen is
    // created.
    YCVideoDownloadService::setQuickDownload(c.quickDownload);
    addWatched(1);
    // A negative state means video 1 is only in the history; otherwise it is also stored as a
    // download in that state.
    if (c.state >= 0)
        addVideo(1, c.state);
    auto screen = showHistory();
    auto& row = parts(*screen, 0);
    EXPECT_EQ(driver().isOnScreen(row.cacheButton()), c.buttonShown);
    EXPECT_EQ(row.cacheButton()->isSelected(), c.buttonSelected);
    EXPECT_EQ(driver().isOnScreen(row.cacheLabel()), c.labelShown);
}

// With quick download off, a row shows no button and shows the label only for a finished download.
// With it on, the button is always shown and is selected only when the video is in the downloads,
// and the label stays hidden. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(States, HistoryCacheMarkTest,
    ::testing::Values(CacheMarkCase { "OffFinished", false, KNVideoState::Finished, false, false, true },
        CacheMarkCase { "OffDownloading", false, KNVideoState::Downloading, false, false, false },
        CacheMarkCase { "OffAbsent", false, -1, false, false, false },
        CacheMarkCase { "OnQueued", true, KNVideoState::Queued, true, true, false },
        CacheMarkCase { "OnAbsent", true, -1, true, false, false }),
    [](const auto& info) { return info.param.name; });

TEST_F(HistoryScreenTest, TheQuickDownloadButtonQueuesTheVideoAndTakesItOutAgain)
{
    open();
    YCVideoDownloadService::setQuickDownload(true);
    addWatched(1);
    auto screen = showHistory();
    // The first tap queues video 1 into the folder named Cache. parts is called anew after each
    // tap rather than kept, so the check reads the row's current cell.
    ASSERT_TRUE(driver().tap(parts(*screen, 0).cacheButton()));
    auto video = services().cache->videoOfID(id(1));
    ASSERT_TRUE(video) << "queued";
    EXPECT_EQ(video->state(), KNVideoState::Queued);
    EXPECT_EQ(video->folder()->name(), "Cache");
    EXPECT_TRUE(parts(*screen, 0).cacheButton()->isSelected());

    // The second tap takes the download out again but leaves the history entry in place.
    ASSERT_TRUE(driver().tap(parts(*screen, 0).cacheButton()));
    EXPECT_FALSE(services().cache->videoOfID(id(1)));
    EXPECT_FALSE(parts(*screen, 0).cacheButton()->isSelected());
    EXPECT_EQ(titles(*screen), std::vector<std::string> { "Watched 1" }) << "the history keeps the video";
}

// Video 1 is a finished download that the fake player reports as playing. The tap must keep it in
// the store, raise one alert with the playing-video title and leave the button selected.
TEST_F(HistoryScreenTest, TheButtonOfAPlayingVideoCannotRemoveIt)
{
    open();
    YCVideoDownloadService::setQuickDownload(true);
    addWatched(1);
    addVideo(1);
    player->playing = { id(1) };
    auto screen = showHistory();
    ASSERT_TRUE(driver().tap(parts(*screen, 0).cacheButton()));
    EXPECT_TRUE(services().cache->videoOfID(id(1)));
    EXPECT_EQ(alertTitles(), std::vector<std::string> { localized("Delete_Playing_Video_Title") });
    EXPECT_TRUE(parts(*screen, 0).cacheButton()->isSelected());
}

TEST_F(HistoryScreenTest, ATapOpensTheVideoInTheDetailScreenAndStartsIt)
{
    open();
    addWatched(1);
    addWatched(2);
    std::vector<KNVideoDetailRequest> opened;
    // The factory records each detail request and returns a placeholder screen, so the test can
    // inspect the request without building a real detail screen.
    YCViewControllerFactory::setFactory([&](const KNVideoDetailRequest& request) {
        opened.push_back(request);
        return std::make_shared<KNVideoPlaceholderViewController>(request);
    });
    auto screen = showHistory();
    // Row 1 is video 1, because video 2 was watched last and sits at row 0.
    ASSERT_TRUE(driver().tap(cellAt(*screen->listView(), 1)));
    driver().finishAnimations();
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].historyVideo);
    EXPECT_EQ(opened[0].historyVideo->videoID(), id(1));
    EXPECT_TRUE(opened[0].autoPlay);
    // The placeholder was pushed above the history screen, giving a stack of two.
    EXPECT_EQ(driver().navigationStack().size(), 2u);
}

TEST_F(HistoryScreenTest, SearchAndClearAllWorkOnTheHistory)
{
    open();
    // The accented title checks that the search ignores accents and case: typing creme must find
    // Crème but not Dog.
    addWatched(1, "Crème", "Chef");
    addWatched(2, "Dog", "Someone");
    auto screen = showHistory();
    search(*screen, "creme");
    // Search results come from the separate results table, not the main list.
    EXPECT_EQ(rowTexts(*screen->searchResultsTableView(), [](View& cell) { return dynamic_cast<YCHistoryCellProtocol&>(cell).titleLabel()->text(); }),
        std::vector<std::string> { "Crème" });
    // Cancel ends the search before editing mode is turned on and clear-all is tapped. The
    // clear-all asks for confirmation in an action sheet, which chooseInSheet answers.
    screen->searchBarCancelButtonClicked(*screen->searchBar());
    screen->setEditing(true, false);
    screen->didTapOnClearAll();
    ASSERT_TRUE(chooseInSheet(localized("Clear_All")));
    driver().finishAnimations();
    EXPECT_EQ(services().history->count(), 0u);
    EXPECT_TRUE(titles(*screen).empty());
}

} // namespace
} // namespace kinora::testing
