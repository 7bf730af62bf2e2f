/*
 * Exercises the folders screen and the Downloads tab that starts on it. The tests cover badge
 * counts of unfinished downloads and per-folder counts and badges. They also cover creating,
 * renaming and deleting folders through dialogs, playing a folder or opening it, and the tablet's
 * grid. findIn searches a view tree for an accessibility identifier. FoldersScreenTest adds
 * helpers to show the screen, read folder cells, tap a row's detail button and answer an alert
 * that has a text field. The expected row lists put the default "Cache" folder first, ahead of
 * folders made later.
 */
#include "tests/ui/library/LibraryTestSupport.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/ui/TextField.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "ui/library/YCCacheListViewController.h"
#include "ui/library/YCCacheNavigationController.h"
#include "ui/library/YCFolderCellProtocol.h"
#include "ui/library/YCFoldersViewController.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

// The first view with the identifier inside a view.
View::Pointer findIn(const View::Pointer& root, const std::string& identifier)
{
    // A null root yields null. Otherwise the root is checked before its children, and each child's
    // whole subtree before the next child, so the first match in depth-first order wins.
    if (!root)
        return nullptr;
    if (root->accessibilityIdentifier() == identifier)
        return root;
    for (const auto& child : root->subviews())
        if (auto found = findIn(child, identifier))
            return found;
    return nullptr;
}

class FoldersScreenTest : public LibraryTest {
public:
    std::shared_ptr<YCFoldersViewController> showFolders()
    {
        auto screen = std::make_shared<YCFoldersViewController>();
        show(screen);
        return screen;
    }
    static YCFolderCellProtocol& folderCell(YCFoldersViewController& screen, int row)
    {
        // A dynamic_cast to a reference throws std::bad_cast if the cell does not implement
        // YCFolderCellProtocol.
        return dynamic_cast<YCFolderCellProtocol&>(*cellAt(*screen.listView(), row));
    }
    static std::vector<std::string> names(YCFoldersViewController& screen)
    {
        return rowTexts(*screen.listView(), [](View& cell) { return dynamic_cast<YCFolderCellProtocol&>(cell).nameLabel()->text(); });
    }
    // The detail button of a folder's row, as a person taps it.
    void tapDetail(YCFoldersViewController& screen, int row)
    {
        auto cell = cellAt(*screen.listView(), row);
        // A grid, present on a tablet, names its button "DetailButton"; table rows name it
        // "DetailDisclosureButton".
        auto button = findIn(cell, screen.collectionView() ? "DetailButton" : "DetailDisclosureButton");
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver().tap(button));
        driver().finishAnimations();
    }
    // Answers the dialog in front with the text in its field and the button.
    void answer(const std::string& text, const std::string& button)
    {
        auto alert = driver().topAlert();
        ASSERT_TRUE(alert);
        // The dialog in front must have a text field at index 0, or the helper fails before
        // typing.
        ASSERT_TRUE(alert->textFieldAtIndex(0));
        alert->textFieldAtIndex(0)->setText(text);
        ASSERT_TRUE(driver().clickDialogButton(button));
        driver().finishAnimations();
    }
};

TEST_F(FoldersScreenTest, TheDownloadsTabCountsEveryUnfinishedDownload)
{
    open();
    auto tab = std::make_shared<YCCacheNavigationController>();
    tab->setTabBarItem(std::make_shared<TabBarItem>("Downloads", nullptr));
    showTab(tab);
    EXPECT_FALSE(tab->tabBarItem()->badgeValue()) << "no badge without downloads";
    ASSERT_TRUE(std::dynamic_pointer_cast<YCFoldersViewController>(tab->topViewController())) << "it starts on the folders";

    std::vector<std::shared_ptr<KNVideo>> unfinished;
    // IDs run 1 to 4 from the vector's size, one per unfinished state.
    for (const int state : { KNVideoState::Queued, KNVideoState::Downloading, KNVideoState::Failed, KNVideoState::Paused })
        unfinished.push_back(addVideo(static_cast<int>(unfinished.size()) + 1, state));
    // The finished video 9 is not counted, so the badge reads "4".
    addVideo(9, KNVideoState::Finished);
    driver().settle();
    EXPECT_EQ(tab->tabBarItem()->badgeValue(), std::optional<std::string>("4"));

    // Once every unfinished video is finished and the context saved, the badge goes away entirely
    // rather than showing zero.
    for (const auto& video : unfinished)
        video->setState(KNVideoState::Finished);
    services().stack->saveContext();
    driver().settle();
    EXPECT_FALSE(tab->tabBarItem()->badgeValue()) << "removed when the last download finishes";
}

TEST_F(FoldersScreenTest, EachFolderShowsItsVideosAndItsUnfinishedDownloads)
{
    open();
    addVideo(1, KNVideoState::Downloading, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Downloading, {}, "Author", "Trips");
    addVideo(3, KNVideoState::Finished, {}, "Author", "Done");
    auto screen = showFolders();
    EXPECT_EQ(screen->title(), localized("Folders"));
    // Trips holds two downloading videos, so it shows "2 videos" and badge 2; Done is all finished
    // and shows no badge; Cache is empty.
    ASSERT_EQ(names(*screen), (std::vector<std::string> { "Cache", "Trips", "Done" }));
    EXPECT_EQ(folderCell(*screen, 1).countLabel()->text(), "2 videos");
    EXPECT_EQ(folderCell(*screen, 1).downloadBadge()->value(), 2u);
    EXPECT_TRUE(driver().isOnScreen(folderCell(*screen, 1).downloadBadge()));
    EXPECT_FALSE(driver().isOnScreen(folderCell(*screen, 2).downloadBadge())) << "all finished: no badge";
    EXPECT_FALSE(driver().isOnScreen(folderCell(*screen, 0).downloadBadge()));

    // A download that finishes is seen at the next sample.
    services().cache->videoOfID(id(1))->setState(KNVideoState::Finished);
    services().stack->saveContext();
    // Advancing the clock one second brings the next sample, and the badge drops from 2 to 1.
    driver().advance(1.0);
    EXPECT_EQ(folderCell(*screen, 1).downloadBadge()->value(), 1u);
    // A video that arrives in a folder changes its count at once.
    addVideo(4, KNVideoState::Finished, {}, "Author", "Done");
    driver().settle();
    EXPECT_EQ(folderCell(*screen, 2).countLabel()->text(), "2 videos");
}

struct NewFolderCase {
    std::string name;
    std::string text;
    std::string alertTitleKey; // empty: created
};

void PrintTo(const NewFolderCase& c, std::ostream* out) { *out << c.name; }

class NewFolderTest : public FoldersScreenTest, public ::testing::WithParamInterface<NewFolderCase> { };

TEST_P(NewFolderTest, TheAddButtonCreatesAFolderOrSaysWhyNot)
{
    const auto& c = GetParam();
    open();
    // Five folders plus the default Cache make six; a refused name leaves six, and a created one
    // makes seven, the last at index 6.
    for (const auto* name : { "A", "B", "C", "D", "E" })
        services().folder->creatFolderNamed(name);
    auto screen = showFolders();
    ASSERT_TRUE(driver().tap(screen->addButton()->view()));
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("New Folder"));
    EXPECT_EQ(alert->tag(), YCFoldersViewController::kNewFolderAlertTag);
    answer(c.text, localized("Save"));
    if (!c.alertTitleKey.empty()) {
        ASSERT_TRUE(driver().topAlert());
        EXPECT_EQ(driver().topAlert()->title(), localized(c.alertTitleKey));
        EXPECT_EQ(services().folder->folders().size(), 6u);
        return;
    }
    // The created folder is the last row and must be visible, so the screen has scrolled to it.
    ASSERT_TRUE(services().folder->folderNamed(c.text));
    EXPECT_FALSE(driver().topAlert());
    const int last = screen->listView()->numberOfItemsInSection(0) - 1;
    ASSERT_EQ(last, 6);
    auto cell = cellAt(*screen->listView(), last);
    ASSERT_TRUE(cell) << "scrolled to the new folder";
    EXPECT_TRUE(driver().isOnScreen(cell));
    EXPECT_EQ(dynamic_cast<YCFolderCellProtocol&>(*cell).nameLabel()->text(), c.text);
}

// "Cache" is refused like any name in use, and an empty name gets its own alert.
INSTANTIATE_TEST_SUITE_P(Names, NewFolderTest,
    ::testing::Values(NewFolderCase { "Created", "Trips", "" }, NewFolderCase { "EmptyName", "", "Error_Name_Empty" },
        NewFolderCase { "NameInUse", "B", "Folder_Exists_Title" }, NewFolderCase { "DefaultName", "Cache", "Folder_Exists_Title" }),
    [](const auto& info) { return info.param.name; });

TEST_F(FoldersScreenTest, RenamingMovesTheCacheDestinationAlongAndRefusesTheDefaultFolder)
{
    open();
    services().folder->creatFolderNamed("Trips");
    services().folder->creatFolderNamed("Other");
    // The cache destination starts as Trips so the rename below can show it following the folder.
    Preferences::setString("Trips", keys::kCacheDestination);
    auto screen = showFolders();

    // Row 0 is the default Cache folder; Rename is refused with an explanatory alert, and Cache
    // keeps its name.
    tapDetail(*screen, 0);
    ASSERT_TRUE(driver().topActionSheet());
    ASSERT_TRUE(driver().clickDialogButton(localized("Rename")));
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->message(), localized("Rename_Default_Folder_Detail"));
    ASSERT_TRUE(driver().clickDialogButton(localized("OK")));
    EXPECT_TRUE(services().folder->folderNamed("Cache"));

    tapDetail(*screen, 1);
    ASSERT_TRUE(driver().clickDialogButton(localized("Rename")));
    // The rename field starts out holding the folder's current name.
    EXPECT_EQ(driver().topAlert()->textFieldAtIndex(0)->text(), "Trips");
    answer("", localized("OK"));
    EXPECT_TRUE(services().folder->folderNamed("Trips")) << "an empty name changes nothing";

    tapDetail(*screen, 1);
    ASSERT_TRUE(driver().clickDialogButton(localized("Rename")));
    answer("Other", localized("OK"));
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title(), localized("Folder_Exists_Title")) << "folders are found by name";
    ASSERT_TRUE(driver().clickDialogButton(localized("OK")));

    tapDetail(*screen, 1);
    ASSERT_TRUE(driver().clickDialogButton(localized("Rename")));
    // The rename reaches both the list and the cache destination preference, which goes from
    // "Trips" to "Journeys".
    answer("Journeys", localized("OK"));
    EXPECT_EQ(names(*screen), (std::vector<std::string> { "Cache", "Journeys", "Other" }));
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Journeys");
}

TEST_F(FoldersScreenTest, DeletingAFolderTakesItsVideosAndResetsTheDestination)
{
    open();
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Queued, {}, "Author", "Trips");
    addVideo(3, KNVideoState::Finished);
    Preferences::setString("Trips", keys::kCacheDestination);
    auto screen = showFolders();

    // Row 0 is Cache: its delete is refused with an alert, and OK leaves the folder in place.
    driver().swipe(cellAt(*screen->listView(), 0), SwipeDirection::Left);
    ASSERT_TRUE(driver().tapId("DeleteConfirmationButton"));
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title(), localized("Delete_Folder_Named_Cache_Title"));
    ASSERT_TRUE(driver().clickDialogButton(localized("OK")));

    // Deleting Trips takes both of its videos, queued and finished. It sets the destination back
    // to "Cache". Video 3, added without a folder name, stays.
    driver().swipe(cellAt(*screen->listView(), 1), SwipeDirection::Left);
    ASSERT_TRUE(driver().tapId("DeleteConfirmationButton"));
    driver().finishAnimations();
    EXPECT_EQ(names(*screen), std::vector<std::string> { "Cache" });
    EXPECT_FALSE(services().cache->videoOfID(id(1)));
    EXPECT_FALSE(services().cache->videoOfID(id(2)));
    EXPECT_TRUE(services().cache->videoOfID(id(3)));
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Cache");
}

TEST_F(FoldersScreenTest, ATapOpensTheFolderAndPlayPlaysItsFinishedVideosInOrder)
{
    open();
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Downloading, {}, "Author", "Trips");
    addVideo(3, KNVideoState::Finished, {}, "Author", "Trips");
    auto screen = showFolders();
    tapDetail(*screen, 1);
    // Play loads only the folder's finished videos, 1 and 3, in row order, skipping the
    // downloading video 2, and starts at index 0.
    ASSERT_TRUE(driver().clickDialogButton(localized("Play")));
    driver().finishAnimations();
    auto player = std::dynamic_pointer_cast<YCAVPlayerViewController>(tabBar->playerViewController());
    ASSERT_TRUE(player);
    ASSERT_EQ(player->player().videos().size(), 2u);
    EXPECT_EQ(player->player().videos()[0].title, "Title 1");
    EXPECT_EQ(player->player().videos()[1].title, "Title 3");
    EXPECT_EQ(player->player().currIndex(), 0);
    player->stopAndDismiss();
    driver().finishAnimations();

    // A tap on the row itself, not its detail button, pushes a YCCacheListViewController for that
    // folder, read from the back of the driver's navigation stack.
    ASSERT_TRUE(driver().tap(cellAt(*screen->listView(), 1)));
    driver().finishAnimations();
    auto videos = std::dynamic_pointer_cast<YCCacheListViewController>(driver().navigationStack().back());
    ASSERT_TRUE(videos);
    EXPECT_EQ(videos->title(), "Trips");
    EXPECT_EQ(videos->folder()->name(), "Trips");
}

TEST_F(FoldersScreenTest, TheTabletShowsFoldersAsAGrid)
{
    open(UserInterfaceIdiom::Pad);
    addVideo(1, KNVideoState::Downloading, {}, "Author", "Trips");
    auto screen = showFolders();
    // On a tablet the screen lays folders out in a collection view, and folderCell and tapDetail
    // work on its cells.
    ASSERT_TRUE(screen->collectionView());
    EXPECT_EQ(names(*screen), (std::vector<std::string> { "Cache", "Trips" }));
    EXPECT_EQ(folderCell(*screen, 1).downloadBadge()->value(), 1u);
    tapDetail(*screen, 1);
    ASSERT_TRUE(driver().topActionSheet());
    EXPECT_EQ(driver().topActionSheet()->origin(), ActionSheet::Origin::Rect) << "from the cell on a tablet";
}

} // namespace
} // namespace kinora::testing
