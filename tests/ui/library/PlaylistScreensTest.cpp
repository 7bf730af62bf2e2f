/*
 * Exercises the playlist screens on the library fixture: a playlist's own list, the import flow
 * that picks finished downloads folder by folder, the playlist list on phone and as a tablet split
 * view, and the list of all finished downloads. makePlaylist and showPlaylist seed and display a
 * playlist. rows reads what the table shows, and storedTitles reads the saved order back through a
 * fresh item service, so each test can compare screen and store. Taps that start playback are
 * checked through the player screen the tab bar holds. ImportTest adds helpers that walk the
 * import picker's folder and video screens.
 */
#include "tests/ui/library/LibraryTestSupport.h"

#include "cache/KNPBVideo.h"
#include "platform/ui/TextField.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "ui/library/YCFolderCellProtocol.h"
#include "ui/library/YCLPAllVideoViewController.h"
#include "ui/library/YCLPSelectionFoldersViewController.h"
#include "ui/library/YCLPSelectionVideosViewController.h"
#include "ui/library/YCLPVideoCell.h"
#include "ui/library/YCLPVideosViewController.h"
#include "ui/library/YCLocalPlaylistViewController.h"
#include "ui/library/YCLocalPlaylistViewControlleriPad.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

class PlaylistScreensTest : public LibraryTest {
public:
    // Creates a named playlist and, when videos are given, stores them in that order through a
    // playlist item service; with no videos the playlist stays empty.
    std::shared_ptr<KNPBPlaylist> makePlaylist(const std::string& name, const std::vector<std::shared_ptr<KNVideo>>& videos = {})
    {
        auto playlist = services().playlist->createPlaylistWithName(name);
        EXPECT_TRUE(playlist);
        if (playlist && !videos.empty()) {
            auto items = YCCoreDataPBVideoService::create(services().stack, playlist);
            items->setVideos(videos, playlist);
        }
        return playlist;
    }
    std::shared_ptr<YCLPVideosViewController> showPlaylist(const std::shared_ptr<KNPBPlaylist>& playlist)
    {
        auto screen = std::make_shared<YCLPVideosViewController>();
        screen->setPlaylist(playlist);
        show(screen);
        return screen;
    }
    // Each row as its number and title joined by a space, for example 1 Title 2, or just the title
    // when the number label is empty, as on the all-downloads screen.
    static std::vector<std::string> rows(YZTableView& table)
    {
        return rowTexts(table, [](View& cell) {
            auto& video = dynamic_cast<YCLPVideoCell&>(cell);
            return video.noLabel()->text().empty() ? video.titleLabel()->text() : video.noLabel()->text() + " " + video.titleLabel()->text();
        });
    }
    // Titles in the order the item service returns them, read independently of the screen.
    std::vector<std::string> storedTitles(const std::shared_ptr<KNPBPlaylist>& playlist)
    {
        std::vector<std::string> titles;
        auto items = YCCoreDataPBVideoService::create(services().stack, playlist);
        for (const auto& item : items->items())
            titles.push_back(item->video()->title());
        return titles;
    }
    // The player screen the tab bar holds once a tap has started playback; null when there is none
    // or it has another type.
    std::shared_ptr<YCAVPlayerViewController> heldPlayer() const { return std::dynamic_pointer_cast<YCAVPlayerViewController>(tabBar->playerViewController()); }
};

TEST_F(PlaylistScreensTest, AnEmptyPlaylistSaysSoAndOffersImport)
{
    open();
    auto playlist = makePlaylist("Mix");
    auto screen = showPlaylist(playlist);
    EXPECT_EQ(screen->title(), "Mix");
    EXPECT_TRUE(driver().isOnScreen(screen->noVideosLabel()));
    EXPECT_EQ(screen->noVideosLabel()->text(), localized("No_Video_In_Playbox_Playlist"));
    // With no videos the right button is import; once a video arrives it becomes organize.
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->importButton());

    // A video arriving in the playlist (from anywhere) takes the label away.
    auto video = addVideo(1);
    // The playlist is changed through a separate service, not the screen, so the screen has to
    // follow changes in the store.
    YCCoreDataPBVideoService::create(services().stack, playlist)->setVideos({ video }, playlist);
    driver().finishAnimations();
    EXPECT_FALSE(driver().isOnScreen(screen->noVideosLabel()));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->organizeButton());
    EXPECT_EQ(rows(*screen->tableView()), std::vector<std::string> { "1 Title 1" });
}

TEST_F(PlaylistScreensTest, ATapPlaysThePlaylistInItsOrderFromThatVideo)
{
    open();
    // The playlist holds b, c, a, so the rows read Title 2, Title 3, Title 1.
    auto a = addVideo(1), b = addVideo(2), c = addVideo(3);
    auto playlist = makePlaylist("Mix", { b, c, a });
    auto screen = showPlaylist(playlist);
    ASSERT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "1 Title 2", "2 Title 3", "3 Title 1" }));
    // Tapping row 1 must queue the whole playlist in its order and start at index 1, which is
    // Title 3.
    ASSERT_TRUE(driver().tap(cellAt(*screen->tableView(), 1)));
    driver().finishAnimations();
    auto player = heldPlayer();
    ASSERT_TRUE(player);
    std::vector<std::string> queue;
    for (const auto& entry : player->player().videos())
        queue.push_back(entry.title);
    EXPECT_EQ(queue, (std::vector<std::string> { "Title 2", "Title 3", "Title 1" }));
    EXPECT_EQ(player->player().currIndex(), 1);
}

TEST_F(PlaylistScreensTest, RemovingAnItemRenumbersTheRowsAndKeepsTheDownload)
{
    open();
    auto a = addVideo(1), b = addVideo(2), c = addVideo(3);
    auto playlist = makePlaylist("Mix", { a, b, c });
    auto screen = showPlaylist(playlist);
    // Organize enters editing, renames the button Done and puts import on the left.
    screen->didTapOnOrganize();
    driver().finishAnimations();
    EXPECT_EQ(screen->organizeButton()->title(), localized("Done"));
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->importButton());
    // Index path {0, 1} is the second row, Title 2; after it is deleted, Title 3 becomes row 2.
    screen->commitEditingStyle(*screen->tableView(), TableViewCellEditingStyle::Delete, { 0, 1 });
    driver().finishAnimations();
    EXPECT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "1 Title 1", "2 Title 3" }));
    EXPECT_EQ(storedTitles(playlist), (std::vector<std::string> { "Title 1", "Title 3" }));
    EXPECT_TRUE(services().cache->videoOfID(id(2))) << "the video stays in the downloads";
    screen->didTapOnOrganize();
    EXPECT_EQ(screen->organizeButton()->title(), localized("Organize"));
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem()) << "the back item returns on a phone";
}

TEST_F(PlaylistScreensTest, DraggingARowReordersThePlaylist)
{
    open();
    auto a = addVideo(1), b = addVideo(2), c = addVideo(3);
    auto playlist = makePlaylist("Mix", { a, b, c });
    auto screen = showPlaylist(playlist);
    screen->didTapOnOrganize();
    driver().finishAnimations();
    // Walks the first cell's view tree for a visible view whose accessibility identifier is
    // ReorderControl.
    View::Pointer control;
    std::function<void(const View::Pointer&)> look = [&](const View::Pointer& view) {
        if (view->accessibilityIdentifier() == "ReorderControl" && !view->hidden())
            control = view;
        for (const auto& child : view->subviews())
            look(child);
    };
    look(cellAt(*screen->tableView(), 0));
    ASSERT_TRUE(control);
    // The control's frame in window coordinates gives the point where the drag starts.
    const Rect frame = control->convertRectToView(control->bounds(), nullptr);
    const Point from { frame.midX(), frame.midY() };
    // Dragging down two row heights plus 10 points, in 12 steps, moves row 0 (Title 1) past rows 1
    // and 2 to the bottom, giving 2, 3, 1.
    driver().drag(from, { from.x, from.y + 2 * YCLPVideosViewController::kRowHeight + 10 }, 12);
    driver().finishAnimations();
    EXPECT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "1 Title 2", "2 Title 3", "3 Title 1" }));
    EXPECT_EQ(storedTitles(playlist), (std::vector<std::string> { "Title 2", "Title 3", "Title 1" }));
}

class ImportTest : public PlaylistScreensTest {
public:
    // Opens the import flow of the playlist's screen; its folder picker.
    std::shared_ptr<YCLPSelectionFoldersViewController> startImport(YCLPVideosViewController& screen)
    {
        // The import flow is presented by the tab bar in a navigation controller whose top screen
        // is the folder picker.
        screen.didTapOnImport();
        driver().finishAnimations();
        auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar->presentedViewController());
        EXPECT_TRUE(navigation);
        return navigation ? std::dynamic_pointer_cast<YCLPSelectionFoldersViewController>(navigation->topViewController()) : nullptr;
    }
    // Opens a folder of the picker by name; its video picker.
    std::shared_ptr<YCLPSelectionVideosViewController> openFolder(YCLPSelectionFoldersViewController& picker, const std::string& name)
    {
        // A folder's row in the picker is taken to be its index in the folder service's name list,
        // so this depends on the picker listing folders in that same order.
        const auto names = services().folder->folderNameList();
        const auto at = std::find(names.begin(), names.end(), name);
        EXPECT_NE(at, names.end());
        EXPECT_TRUE(driver().tap(cellAt(*picker.listView(), static_cast<int>(at - names.begin()))));
        driver().finishAnimations();
        return std::dynamic_pointer_cast<YCLPSelectionVideosViewController>(picker.navigationController()->topViewController());
    }
    void back(YCLPSelectionFoldersViewController& picker)
    {
        // Pops without animation back to the folder picker, which keeps the choices made in the
        // folder.
        picker.navigationController()->popViewControllerAnimated(false);
        driver().finishAnimations();
    }
    static std::vector<std::string> selectedTitles(YCLPSelectionVideosViewController& videos)
    {
        std::vector<std::string> titles;
        // Titles of the videos currently chosen on a folder's video screen.
        for (const auto& video : videos.videosSelected())
            titles.push_back(video->title());
        return titles;
    }
};

TEST_F(ImportTest, TheImportStartsFromThePlaylistAndDoneKeepsItInFolderOrder)
{
    open();
    // B goes into Y before A goes into X, and the playlist holds B then A, so the final order can
    // only come from folder order.
    services().folder->creatFolderNamed("X");
    services().folder->creatFolderNamed("Y");
    auto b = addVideo(2, KNVideoState::Finished, "B", "Author", "Y");
    auto a = addVideo(1, KNVideoState::Finished, "A", "Author", "X");
    addVideo(3, KNVideoState::Finished, "C", "Author", "X");
    auto playlist = makePlaylist("Mix", { b, a });
    auto screen = showPlaylist(playlist);
    auto picker = startImport(*screen);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), localized("Import_Videos"));
    // Badges count the chosen videos in each folder; X and Y are rows 1 and 2, below the folder
    // listed first.
    auto badge = [&](int row) { return dynamic_cast<YCFolderCellProtocol&>(*cellAt(*picker->listView(), row)).downloadBadge()->value(); };
    EXPECT_EQ(badge(1), 1u) << "X holds A";
    EXPECT_EQ(badge(2), 1u) << "Y holds B";

    auto videos = openFolder(*picker, "X");
    ASSERT_TRUE(videos);
    // A is chosen already on opening X because the playlist holds it.
    EXPECT_EQ(selectedTitles(*videos), std::vector<std::string> { "A" }) << "preselected";
    back(*picker);
    // Done replaces the playlist with the chosen videos ordered by folder, so A in X comes before
    // B in Y even though the playlist held B first.
    picker->tapOnDone();
    driver().finishAnimations();
    EXPECT_FALSE(tabBar->presentedViewController());
    EXPECT_EQ(storedTitles(playlist), (std::vector<std::string> { "A", "B" })) << "folder X before folder Y";
    EXPECT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "1 A", "2 B" }));
}

TEST_F(ImportTest, TheLastVisitOfAFolderWinsAndCancelKeepsThePlaylist)
{
    open();
    services().folder->creatFolderNamed("X");
    addVideo(1, KNVideoState::Finished, "A", "Author", "X");
    addVideo(2, KNVideoState::Finished, "B", "Author", "X");
    // This video sits in X but is still downloading, so the video screen must not list it.
    addVideo(3, KNVideoState::Downloading, "Unfinished", "Author", "X");
    auto playlist = makePlaylist("Mix");
    auto screen = showPlaylist(playlist);

    auto picker = startImport(*screen);
    auto videos = openFolder(*picker, "X");
    ASSERT_EQ(videos->tableView()->numberOfRowsInSection(0), 2) << "finished videos only";
    videos->didTapOnSelectAll();
    back(*picker);
    // Cancel closes the flow without writing, so the select-all is dropped.
    picker->tapOnCancel();
    driver().finishAnimations();
    EXPECT_TRUE(storedTitles(playlist).empty()) << "cancel forgets the choices";

    picker = startImport(*screen);
    videos = openFolder(*picker, "X");
    videos->didTapOnSelectAll();
    back(*picker);
    // After select-all on the second visit, folder X's badge counts both finished videos.
    EXPECT_EQ(dynamic_cast<YCFolderCellProtocol&>(*cellAt(*picker->listView(), 1)).downloadBadge()->value(), 2u);
    videos = openFolder(*picker, "X");
    EXPECT_EQ(selectedTitles(*videos).size(), 2u);
    ASSERT_TRUE(driver().tap(cellAt(*videos->tableView(), 0))); // B, the newest, no longer chosen
    back(*picker);
    // The later visit's choice of A alone replaces the earlier choice of both.
    picker->tapOnDone();
    driver().finishAnimations();
    EXPECT_EQ(storedTitles(playlist), std::vector<std::string> { "A" });
}

TEST_F(PlaylistScreensTest, TheListCreatesPlaylistsAndRefusesAnEmptyName)
{
    open();
    auto list = std::make_shared<YCLocalPlaylistViewController>();
    show(list);
    EXPECT_EQ(list->title(), localized("Playlists"));
    // Saving with an empty name shows a second alert with the empty-name error instead of creating
    // a playlist.
    list->didTapOnAdd();
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title(), localized("New_Playlist"));
    ASSERT_TRUE(driver().clickDialogButton(localized("Save")));
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title(), localized("Playlist_Name"));
    EXPECT_EQ(driver().topAlert()->message(), localized("Error_Name_Empty"));
    ASSERT_TRUE(driver().clickDialogButton(localized("OK")));

    list->didTapOnAdd();
    // The name is typed straight into the first text field of the alert.
    driver().topAlert()->textFieldAtIndex(0)->setText("Road Trip");
    ASSERT_TRUE(driver().clickDialogButton(localized("Save")));
    driver().finishAnimations();
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<TableViewCell>(cellAt(*list->tableView(), 0))->textLabel()->text(), "Road Trip");
    ASSERT_TRUE(driver().tap(cellAt(*list->tableView(), 0)));
    driver().finishAnimations();
    // On a phone, tapping the row pushes the playlist screen onto the navigation stack.
    auto opened = std::dynamic_pointer_cast<YCLPVideosViewController>(driver().navigationStack().back());
    ASSERT_TRUE(opened) << "a phone pushes the playlist";
    EXPECT_EQ(opened->playlist()->name(), "Road Trip");
}

TEST_F(PlaylistScreensTest, TheTabletShowsTheListBesideTheOpenPlaylist)
{
    // On a tablet the split view opens the first playlist, Alpha, in the detail pane at once.
    open(UserInterfaceIdiom::Pad);
    makePlaylist("Alpha", { addVideo(1) });
    makePlaylist("Beta");
    auto split = std::make_shared<YCLocalPlaylistViewControlleriPad>();
    showTab(split);
    auto list = split->playlistViewController();
    ASSERT_TRUE(list);
    auto detail = split->detailNavigationController();
    ASSERT_TRUE(detail);
    auto first = std::dynamic_pointer_cast<YCLPVideosViewController>(detail->topViewController());
    ASSERT_TRUE(first) << "the first playlist opens at once";
    EXPECT_EQ(first->playlist()->name(), "Alpha");
    // Both frames are in window coordinates: the list starts at x 0 with the split view's master
    // width, and the detail pane starts at or beyond the list's right edge.
    const Rect master = list->view()->convertRectToView(list->view()->bounds(), nullptr);
    const Rect pane = first->view()->convertRectToView(first->view()->bounds(), nullptr);
    EXPECT_EQ(master.x(), 0);
    EXPECT_EQ(master.width(), SplitViewController::kMasterWidth);
    EXPECT_GT(pane.x(), master.maxX() - 1);
    EXPECT_TRUE(driver().isOnScreen(first->view()));
    EXPECT_TRUE(driver().isOnScreen(list->view()));

    // A new playlist opens in the detail pane at once.
    list->didTapOnAdd();
    driver().topAlert()->textFieldAtIndex(0)->setText("Gamma");
    ASSERT_TRUE(driver().clickDialogButton(localized("Save")));
    driver().finishAnimations();
    auto created = std::dynamic_pointer_cast<YCLPVideosViewController>(detail->topViewController());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->playlist()->name(), "Gamma");
    // The new playlist replaces the detail stack's screen instead of being pushed, so the stack
    // holds one screen.
    EXPECT_EQ(detail->viewControllers().size(), 1u);
}

TEST_F(PlaylistScreensTest, AllFinishedDownloadsNewestFirstPlayFromTheTappedOne)
{
    open();
    // Video 2 is still downloading, so only 3 and 1 are listed, newest first.
    addVideo(1);
    addVideo(2, KNVideoState::Downloading);
    addVideo(3);
    auto screen = std::make_shared<YCLPAllVideoViewController>();
    show(screen);
    EXPECT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "Title 3", "Title 1" }));
    // Tapping row 1 (Title 1) queues both finished videos and starts at index 1.
    ASSERT_TRUE(driver().tap(cellAt(*screen->tableView(), 1)));
    driver().finishAnimations();
    auto player = heldPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->player().videos().size(), 2u);
    EXPECT_EQ(player->player().currIndex(), 1);
    // A download that finishes joins the list at the top.
    services().cache->videoOfID(id(2))->setLastModified(services().stack->now());
    services().cache->videoOfID(id(2))->setState(KNVideoState::Finished);
    services().stack->saveContext();
    driver().finishAnimations();
    EXPECT_EQ(rows(*screen->tableView()), (std::vector<std::string> { "Title 2", "Title 3", "Title 1" }));
}

} // namespace
} // namespace kinora::testing
