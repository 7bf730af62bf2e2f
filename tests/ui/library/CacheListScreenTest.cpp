/*
 * Tests the cache list screen, which lists one folder's videos, on a library fixture that supplies
 * services, a driver and a tab bar. Rows are read through each cell's YCCacheCellProtocol
 * interface, so the same checks reach the title, progress, size and failure parts. Parameterised
 * cases cover what each download state shows, what a tap does to it, and which folders allow drag
 * reordering. Other tests cover playing finished videos, opening a partial file, rename, move,
 * delete with renumbering, following a renamed folder and the tablet's form-sheet editor.
 */
#include "tests/ui/library/LibraryTestSupport.h"

#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "service/YCStringUtil.h"
#include "ui/library/YCCacheCellProtocol.h"
#include "ui/library/YCCacheListViewController.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

class CacheListScreenTest : public LibraryTest {
public:
    // The folder is set before show, so the list is built for that folder from the start.
    std::shared_ptr<YCCacheListViewController> showFolder(const std::string& name)
    {
        auto screen = std::make_shared<YCCacheListViewController>();
        screen->setFolder(services().folder->folderNamed(name));
        show(screen);
        return screen;
    }
    // The cell is cast by reference, so a cell that lacks the interface throws std::bad_cast
    // instead of giving null.
    static YCCacheCellProtocol& row(YCCacheListViewController& screen, int index)
    {
        return dynamic_cast<YCCacheCellProtocol&>(*cellAt(*screen.listView(), index));
    }
    // Title text of every row, in display order.
    static std::vector<std::string> titles(YCCacheListViewController& screen)
    {
        return rowTexts(*screen.listView(), [](View& cell) { return dynamic_cast<YCCacheCellProtocol&>(cell).titleLabel()->text(); });
    }
    // The player the tab bar holds, or null when it holds none of this type.
    std::shared_ptr<YCAVPlayerViewController> heldPlayer() const { return std::dynamic_pointer_cast<YCAVPlayerViewController>(tabBar->playerViewController()); }
    // Taps the rows in the order given, which the move test relies on. ASSERT_TRUE returns only
    // from this helper, so a failed tap skips the later taps but not the rest of the test.
    void selectRows(YCCacheListViewController& screen, std::initializer_list<int> rows)
    {
        for (const int index : rows)
            ASSERT_TRUE(driver().tap(cellAt(*screen.listView(), index)));
    }
};

struct StateCase {
    std::string name;
    // A KNVideoState value.
    int state;
    std::string progressText; // "" when hidden; "bytes" for the byte counts
    // Whether the progress bar must be on screen.
    bool barShown;
    std::string sizeText; // "" when hidden
    bool failureShown;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class CacheStateTest : public CacheListScreenTest, public ::testing::WithParamInterface<StateCase> { };

// Each video is 4000 bytes with 1000 written. Downloading must therefore show
// fileSize(1000)/fileSize(4000), and Finished must show fileSize(4000) (360p).
TEST_P(CacheStateTest, EachStateShowsItsLabels)
{
    const auto& c = GetParam();
    open();
    auto video = addVideo(1, c.state);
    video->setSize(4000);
    video->setBytesWrtten(1000);
    services().stack->saveContext();
    auto screen = showFolder("Cache");
    auto& cell = row(*screen, 0);
    EXPECT_EQ(cell.titleLabel()->text(), "Title 1");
    EXPECT_EQ(cell.authorLabel()->text(), "Author");
    EXPECT_EQ(cell.durationLabel()->text(), YCStringUtil::formatDurationWithNumber(60.0));
    // Any other non-empty text is a localized key, such as Queued or Paused.
    const std::string progress = c.progressText == "bytes" ? YCStringUtil::fileSize(1000) + "/" + YCStringUtil::fileSize(4000) : localized(c.progressText);
    EXPECT_EQ(driver().isOnScreen(cell.progressLabel()), !c.progressText.empty());
    if (!c.progressText.empty()) {
        EXPECT_EQ(cell.progressLabel()->text(), progress);
    }
    EXPECT_EQ(driver().isOnScreen(cell.progressBar()), c.barShown);
    EXPECT_EQ(driver().isOnScreen(cell.sizeLabel()), !c.sizeText.empty());
    if (!c.sizeText.empty()) {
        EXPECT_EQ(cell.sizeLabel()->text(), YCStringUtil::fileSize(4000) + " (" + c.sizeText + ")");
    }
    EXPECT_EQ(driver().isOnScreen(cell.failureLabel()), c.failureShown);
}

// Finished is the only state with no bar and with a size label, and Failed is the only one showing
// the failure label.
INSTANTIATE_TEST_SUITE_P(States, CacheStateTest,
    ::testing::Values(StateCase { "Queued", KNVideoState::Queued, "Queued", true, "", false },
        StateCase { "Downloading", KNVideoState::Downloading, "bytes", true, "", false },
        StateCase { "Finished", KNVideoState::Finished, "", false, "360p", false }, StateCase { "Failed", KNVideoState::Failed, "", true, "", true },
        StateCase { "Paused", KNVideoState::Paused, "Paused", true, "", false }),
    [](const auto& info) { return info.param.name; });

TEST_F(CacheListScreenTest, TheProgressOfADownloadMovesOnceASecondWithoutReloadingTheRow)
{
    open();
    auto video = addVideo(1, KNVideoState::Downloading);
    video->setSize(1000);
    services().stack->saveContext();
    auto screen = showFolder("Cache");
    auto cell = cellAt(*screen->listView(), 0);
    auto& parts = row(*screen, 0);
    // Nothing written of 1000 bytes gives 0; after 250 bytes and one second the bar must read
    // 0.25.
    EXPECT_DOUBLE_EQ(parts.progressBar()->progress(), 0.0);
    video->setBytesWrtten(250);
    // One second of simulated time passes, so the row updates on the clock and not because the
    // video changed.
    driver().advance(1.0);
    EXPECT_DOUBLE_EQ(parts.progressBar()->progress(), 0.25);
    EXPECT_EQ(parts.progressLabel()->text(), YCStringUtil::fileSize(250) + "/" + YCStringUtil::fileSize(1000));
    // The same cell object is expected, so the row was updated in place and not reloaded.
    EXPECT_EQ(cellAt(*screen->listView(), 0), cell);
}

struct TapCase {
    std::string name;
    int state;
    int stateAfterTap;
};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class TapStateTest : public CacheListScreenTest, public ::testing::WithParamInterface<TapCase> { };

TEST_P(TapStateTest, ATapPausesOrResumes)
{
    const auto& c = GetParam();
    open();
    addVideo(1, c.state);
    auto screen = showFolder("Cache");
    ASSERT_TRUE(driver().tap(cellAt(*screen->listView(), 0)));
    driver().finishAnimations();
    EXPECT_EQ(services().cache->videoOfID(id(1))->state(), c.stateAfterTap);
    // A tap on an unfinished video must leave no row selected and must open no player.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow()) << "the row does not stay selected";
    EXPECT_FALSE(heldPlayer());
}

// Queued and Downloading pause, while Failed and Paused go back to the queue.
INSTANTIATE_TEST_SUITE_P(States, TapStateTest,
    ::testing::Values(TapCase { "QueuedPauses", KNVideoState::Queued, KNVideoState::Paused },
        TapCase { "DownloadingPauses", KNVideoState::Downloading, KNVideoState::Paused },
        TapCase { "FailedIsQueuedAgain", KNVideoState::Failed, KNVideoState::Queued },
        TapCase { "PausedIsQueuedAgain", KNVideoState::Paused, KNVideoState::Queued }),
    [](const auto& info) { return info.param.name; });

// Video 2 is still downloading, so the player gets only videos 1 and 3. Tapping row 2 (Title 3)
// therefore starts at index 1 of those two.
TEST_F(CacheListScreenTest, TappingAFinishedVideoPlaysTheFinishedOnesFromItsPlace)
{
    open();
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Downloading, {}, "Author", "Trips");
    addVideo(3, KNVideoState::Finished, {}, "Author", "Trips");
    auto screen = showFolder("Trips");
    ASSERT_EQ(titles(*screen), (std::vector<std::string> { "Title 1", "Title 2", "Title 3" })) << "by position outside the default folder";
    ASSERT_TRUE(driver().tap(cellAt(*screen->listView(), 2)));
    driver().finishAnimations();
    auto player = heldPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->player().videos().size(), 2u);
    EXPECT_EQ(player->player().currIndex(), 1);
    EXPECT_EQ(player->player().videos()[1].title, "Title 3");
}

// With a partial file set, selecting the row offers the video action sheet, and its Open plays
// that file. The URL is checked for the id followed by _part.
TEST_F(CacheListScreenTest, OpenPlaysAVideoStillDownloadingFromItsPartialFile)
{
    open();
    auto video = addVideo(1, KNVideoState::Downloading);
    // Stops the test if the partial file cannot be set.
    ASSERT_TRUE(video->setTemp("part"));
    services().stack->saveContext();
    auto screen = showFolder("Cache");
    screen->selectItemAtIndexPath({ 0, 0 }, *screen->listView(), true);
    ASSERT_TRUE(driver().topActionSheet());
    EXPECT_EQ(driver().topActionSheet()->tag(), YCCacheListViewController::kVideoActionSheetTag);
    ASSERT_TRUE(driver().clickDialogButton(localized("Open")));
    driver().finishAnimations();
    auto player = heldPlayer();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->player().videos().size(), 1u);
    EXPECT_NE(player->player().videos()[0].contentURL.find(id(1) + "_part"), std::string::npos) << player->player().videos()[0].contentURL;
}

TEST_F(CacheListScreenTest, RenameGivesTheVideoANewTitle)
{
    open();
    addVideo(1);
    auto screen = showFolder("Cache");
    View::Pointer detail;
    // Walks the cell's view tree depth first; if several views match, the last one found is kept.
    std::function<void(const View::Pointer&)> look = [&](const View::Pointer& view) {
        if (view->accessibilityIdentifier() == "DetailDisclosureButton")
            detail = view;
        for (const auto& child : view->subviews())
            look(child);
    };
    look(cellAt(*screen->listView(), 0));
    ASSERT_TRUE(driver().tap(detail));
    // The disclosure button opens a sheet whose Rename shows an alert with the current title in
    // its first field.
    ASSERT_TRUE(driver().clickDialogButton(localized("Rename")));
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "Title 1");
    alert->textFieldAtIndex(0)->setText("Holiday");
    ASSERT_TRUE(driver().clickDialogButton(localized("OK")));
    driver().finishAnimations();
    EXPECT_EQ(services().cache->videoOfID(id(1))->title(), "Holiday");
    EXPECT_EQ(titles(*screen), std::vector<std::string> { "Holiday" });
}

TEST_F(CacheListScreenTest, MovingOffersTheOtherFoldersAndKeepsTheSelectionOrder)
{
    open();
    services().folder->creatFolderNamed("Trips");
    services().folder->creatFolderNamed("Work");
    addVideo(1);
    addVideo(2);
    addVideo(3);
    auto screen = showFolder("Cache");
    screen->toggleOnEditButton();
    driver().finishAnimations();
    selectRows(*screen, { 2, 0 }); // Title 1, then Title 3
    ASSERT_TRUE(screen->editBarMoveButton()->enabled());
    screen->didTapOnMoveOnEditBar();
    auto sheet = driver().topActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), YCCacheListViewController::kMoveActionSheetTag);
    // The cancel button is skipped; the remaining buttons are the other folders, so Cache itself
    // must not appear.
    std::vector<std::string> offered;
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        if (i != sheet->cancelButtonIndex())
            offered.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(offered, (std::vector<std::string> { "Trips", "Work" })) << "never the folder shown";

    // The move button while the sheet shows only closes it.
    screen->didTapOnMoveOnEditBar();
    driver().finishAnimations();
    EXPECT_FALSE(driver().topActionSheet());
    screen->didTapOnMoveOnEditBar();
    ASSERT_TRUE(driver().clickDialogButton("Work"));
    driver().finishAnimations();
    // Work receives the videos in the order they were tapped: Title 1 (id 1), then Title 3 (id 3).
    const auto moved = services().folder->orderedVideosInFolder(*services().folder->folderNamed("Work"));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0]->videoID(), id(1));
    EXPECT_EQ(moved[1]->videoID(), id(3));
    EXPECT_EQ(titles(*screen), std::vector<std::string> { "Title 2" });
}

TEST_F(CacheListScreenTest, DeletingSelectedVideosClosesTheGapsOfTheFolder)
{
    open();
    for (int n = 1; n <= 4; ++n)
        addVideo(n, KNVideoState::Finished, {}, "Author", "Trips");
    auto screen = showFolder("Trips");
    screen->toggleOnEditButton();
    driver().finishAnimations();
    selectRows(*screen, { 1 });
    screen->didTapOnDeleteOnEditBar();
    ASSERT_TRUE(chooseInSheet(localized("Delete")));
    driver().finishAnimations();
    EXPECT_EQ(titles(*screen), (std::vector<std::string> { "Title 1", "Title 3", "Title 4" }));
    // The three remaining videos must be stored with orders 0, 1 and 2.
    std::vector<int> orders;
    for (const auto& video : services().folder->orderedVideosInFolder(*services().folder->folderNamed("Trips")))
        orders.push_back(video->folderOrder());
    EXPECT_EQ(orders, (std::vector<int> { 0, 1, 2 }));
}

struct ReorderCase {
    std::string name;
    std::string folder;
    // Whether a visible reorder control is expected and canMoveRowAtIndexPath is true.
    bool movable;
};

void PrintTo(const ReorderCase& c, std::ostream* out) { *out << c.name; }

class ReorderTest : public CacheListScreenTest, public ::testing::WithParamInterface<ReorderCase> { };

// A row dragged by its reorder control lands where it is dropped, and the store keeps the
// new order; the default folder lists by age and offers no control.
TEST_P(ReorderTest, RowsAreDraggedOnlyOutsideTheDefaultFolder)
{
    const auto& c = GetParam();
    open();
    for (int n = 1; n <= 3; ++n)
        addVideo(n, KNVideoState::Finished, {}, "Author", c.folder);
    auto screen = showFolder(c.folder);
    const auto before = titles(*screen);
    screen->toggleOnEditButton();
    driver().finishAnimations();
    auto first = cellAt(*screen->listView(), 0);
    View::Pointer control;
    // Hidden controls are ignored, so only a control the user could grab counts.
    std::function<void(const View::Pointer&)> look = [&](const View::Pointer& view) {
        if (view->accessibilityIdentifier() == "ReorderControl" && !view->hidden())
            control = view;
        for (const auto& child : view->subviews())
            look(child);
    };
    look(first);
    if (!c.movable) {
        EXPECT_FALSE(control) << "no reorder control";
        EXPECT_FALSE(screen->canMoveRowAtIndexPath(*screen->tableView(), { 0, 0 }));
        return;
    }
    ASSERT_TRUE(control);
    const Rect frame = control->convertRectToView(control->bounds(), nullptr);
    const Point from { frame.midX(), frame.midY() };
    // Dragging down two row heights plus 10 points, in 12 steps, drops the first row below the
    // other two, so A, B, C becomes B, C, A.
    driver().drag(from, { from.x, from.y + 2 * YCCoreDataListViewController::kRowHeight + 10 }, 12);
    driver().finishAnimations();
    EXPECT_EQ(titles(*screen), (std::vector<std::string> { before[1], before[2], before[0] }));
    std::vector<std::string> stored;
    for (const auto& video : services().folder->orderedVideosInFolder(*services().folder->folderNamed(c.folder)))
        stored.push_back(video->title());
    // The store's order must match the screen's order after the drop.
    EXPECT_EQ(stored, titles(*screen));
}

INSTANTIATE_TEST_SUITE_P(Folders, ReorderTest,
    ::testing::Values(ReorderCase { "AnotherFolder", "Trips", true }, ReorderCase { "DefaultFolder", "Cache", false }),
    [](const auto& info) { return info.param.name; });

// Renaming must update the title and keep the rows. A video added under the new name must then
// appear, so the screen follows the folder and not its old name.
TEST_F(CacheListScreenTest, TheScreenFollowsItsFolderWhenItIsRenamed)
{
    open();
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Finished, {}, "Author", "Trips");
    auto screen = showFolder("Trips");
    ASSERT_EQ(titles(*screen).size(), 2u);
    ASSERT_TRUE(services().folder->renameFolder(services().folder->folderNamed("Trips"), "Journeys"));
    driver().finishAnimations();
    EXPECT_EQ(screen->title(), "Journeys");
    EXPECT_EQ(titles(*screen), (std::vector<std::string> { "Title 1", "Title 2" }));
    addVideo(3, KNVideoState::Finished, {}, "Author", "Journeys");
    driver().finishAnimations();
    EXPECT_EQ(titles(*screen).size(), 3u) << "the list follows the new name";
}

// On the tablet the folder is shown as a grid. Editing presents a form-sheet navigation controller
// holding a second list of the same folder, already editing, whose left bar button dismisses it.
TEST_F(CacheListScreenTest, TheTabletEditsTheFolderInATableSheet)
{
    open(UserInterfaceIdiom::Pad);
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    auto screen = showFolder("Trips");
    ASSERT_TRUE(screen->collectionView());
    screen->toggleOnEditButton();
    driver().finishAnimations();
    EXPECT_FALSE(screen->editing()) << "the grid itself does not edit";
    auto sheet = std::dynamic_pointer_cast<NavigationController>(tabBar->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    auto editor = std::dynamic_pointer_cast<YCCacheListViewController>(sheet->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->tableView());
    EXPECT_TRUE(editor->defaultEditing());
    EXPECT_TRUE(editor->editing());
    EXPECT_EQ(editor->folder(), screen->folder());
    ASSERT_TRUE(editor->navigationItem()->leftBarButtonItem());
    editor->navigationItem()->leftBarButtonItem()->performAction();
    driver().finishAnimations();
    EXPECT_FALSE(tabBar->presentedViewController());
}

} // namespace
} // namespace kinora::testing
