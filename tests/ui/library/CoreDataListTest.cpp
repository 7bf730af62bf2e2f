/*
 * Tests YCCoreDataListViewController through VideoList, a small subclass that lists cached videos,
 * optionally only those of one folder, and draws each as its title. VideoList fills either a table
 * row or a grid cell and records every tap. CoreDataListTest shows that list and reads back the
 * text of whichever list view it has, through textOf. The tests cover row-by-row updates on phone
 * and tablet, edit mode and its bar, clear-all with its confirmation, swipe-to-delete, and search
 * by title or author, including during store changes. Each test calls open first, with an idiom
 * where the layout matters, then adds videos, then shows the list.
 */
#include "tests/ui/library/LibraryTestSupport.h"

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/TableViewCell.h"
#include "ui/browse/YZCollectionViewCell.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

// A grid cell that shows one line of text.
class TextGridCell : public YZCollectionViewCell {
public:
    TextGridCell()
    {
        // The identifier lets lookups by accessibility identifier reach the label.
        label->setAccessibilityIdentifier("GridText");
        contentView()->addSubview(label);
    }
    void layoutSubviews() override
    {
        // The base lays out first; only then are the content view's bounds final for the label to
        // fill.
        YZCollectionViewCell::layoutSubviews();
        label->setFrame(contentView()->bounds());
    }
    std::shared_ptr<Label> label = std::make_shared<Label>();
};

// The base on its own: the cached videos, optionally of one folder, a row showing the
// title, and every tap recorded.
class VideoList : public YCCoreDataListViewController {
public:
    // An empty folder name means no filter; see predicate().
    explicit VideoList(std::string folder = {})
        : m_folder(std::move(folder))
    {
        // Turns on the search bar, edit bar, clear button and edit button that the edit, clear and
        // search tests below drive.
        setOutlets({ .searchBar = true, .editBar = true, .clearButton = true, .editButton = true });
        setMovable(true);
    }
    // Rows come from StoreServices::shared().cache.
    std::shared_ptr<YCCoreDataService> CDService() const override { return StoreServices::shared().cache; }
    std::optional<platform::Predicate> predicate() const override
    {
        // No predicate lists every cached video.
        if (m_folder.empty())
            return std::nullopt;
        // The folder name is bound as an argument, not spliced into the format; "Trips" keeps only
        // videos whose folder is named Trips.
        return *platform::Predicate::parse("folder.name == %@", { platform::Value(m_folder) });
    }
    // Returns the same "TestCell" identifier that makeTableCell gives its rows.
    std::string cellIdentifer() const override { return "TestCell"; }
    std::shared_ptr<TableViewCell> makeTableCell() const override { return std::make_shared<TableViewCell>("TestCell"); }
    std::shared_ptr<CollectionViewCell> makeGridCell() const override { return std::make_shared<TextGridCell>(); }
    void configureCell(View& cell, const IndexPath& path, YZListViewProtocol& list) override
    {
        // The object at the path is read from the list that asked, table or grid, and taken as a
        // KNVideo.
        auto video = std::static_pointer_cast<KNVideo>(objectAtIndexPath(path, list));
        // A cell of neither kind is left without text.
        if (auto* row = dynamic_cast<TableViewCell*>(&cell))
            row->textLabel()->setText(video->title());
        else if (auto* item = dynamic_cast<TextGridCell*>(&cell))
            item->label->setText(video->title());
    }
    void selectItemAtIndexPath(const IndexPath& path, YZListViewProtocol& list, bool accessory) override
    {
        // A tap on a row's accessory is recorded with a suffix, so a plain tap gives "Title 4" and
        // an accessory tap gives "Title 4 (accessory)".
        taps.push_back(std::static_pointer_cast<KNVideo>(objectAtIndexPath(path, list))->title() + (accessory ? " (accessory)" : ""));
    }

    std::vector<std::string> taps;

private:
    std::string m_folder;
};

// Reads a row's text from either cell kind, so the same comparisons work on phone tables and
// tablet grids.
std::string textOf(View& cell)
{
    if (auto* row = dynamic_cast<TableViewCell*>(&cell))
        return row->textLabel()->text();
    if (auto* item = dynamic_cast<TextGridCell*>(&cell))
        return item->label->text();
    // Any other cell reads as "?", which shows up as a mismatch in the expected rows.
    return "?";
}

class CoreDataListTest : public LibraryTest {
protected:
    std::shared_ptr<VideoList> showList(std::string folder = {})
    {
        auto list = std::make_shared<VideoList>(std::move(folder));
        show(list);
        return list;
    }
    // listView() is whichever of table or grid the screen uses; searchResults always reads the
    // separate results table.
    std::vector<std::string> shown(YCCoreDataListViewController& list) { return rowTexts(*list.listView(), textOf); }
    std::vector<std::string> searchResults(YCCoreDataListViewController& list) { return rowTexts(*list.searchResultsTableView(), textOf); }
    void tapRow(YCCoreDataListViewController& list, int row) { ASSERT_TRUE(driver().tap(cellAt(*list.listView(), row))); }
    void tapItem(const std::shared_ptr<BarButtonItem>& item)
    {
        ASSERT_TRUE(item);
        // When the driver cannot tap the item's view, its action is performed directly, so the
        // handler still runs.
        if (!driver().tap(item->view()))
            item->performAction();
        driver().finishAnimations();
    }
};

struct LiveChangeCase {
    std::string name;
    UserInterfaceIdiom idiom;
    // Changes the store; the titles then listed, newest first.
    std::function<void(LibraryTest&, std::vector<std::shared_ptr<KNVideo>>&)> change;
    std::vector<std::string> expected;
};

void PrintTo(const LiveChangeCase& c, std::ostream* out) { *out << c.name; }

class LiveChangeTest : public CoreDataListTest, public ::testing::WithParamInterface<LiveChangeCase> { };

// Each change reaches the rows in place: the cells of the rows that stay are the same
// cells, carried to their new rows, never a reload of the whole list.
TEST_P(LiveChangeTest, TheListFollowsTheStoreRowByRow)
{
    // Before the change, cellsBefore maps each title to the cell object drawing it. Afterwards,
    // every row whose title was already there must be drawn by that same object. Renamed or
    // retitled rows have new text, so they are not checked.
    const auto& c = GetParam();
    open(c.idiom);
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (int n = 1; n <= 4; ++n)
        videos.push_back(addVideo(n));
    auto list = showList();
    // Newest first: the video added last, Title 4, is the top row.
    ASSERT_EQ(shown(*list), (std::vector<std::string> { "Title 4", "Title 3", "Title 2", "Title 1" }));
    std::map<std::string, View*> cellsBefore;
    for (int row = 0; row < 4; ++row)
        cellsBefore[textOf(*cellAt(*list->listView(), row))] = cellAt(*list->listView(), row).get();

    // DeletePhone, for example, deletes v[2] (Title 3), leaving Title 4, Title 2 and Title 1, and
    // each of these must stay in its earlier cell.
    c.change(*this, videos);
    driver().finishAnimations();
    EXPECT_EQ(shown(*list), c.expected);
    // The bound is read again on every pass, so it follows the changed row count.
    for (int row = 0; row < list->listView()->numberOfItemsInSection(0); ++row) {
        auto cell = cellAt(*list->listView(), row);
        const auto before = cellsBefore.find(textOf(*cell));
        if (before != cellsBefore.end()) {
            EXPECT_EQ(before->second, cell.get()) << textOf(*cell) << " was drawn again in a new cell";
        }
    }
}

// Each of the four changes appears once with the Phone idiom and once with the Pad idiom.
const std::vector<LiveChangeCase> kLiveChanges {
    { "InsertPhone", UserInterfaceIdiom::Phone, [](LibraryTest& t, auto&) { t.addVideo(5); }, { "Title 5", "Title 4", "Title 3", "Title 2", "Title 1" } },
    { "DeletePhone", UserInterfaceIdiom::Phone, [](LibraryTest& t, auto& v) { t.services().cache->deleteObject(v[2]); }, { "Title 4", "Title 2", "Title 1" } },
    { "UpdatePhone", UserInterfaceIdiom::Phone, [](LibraryTest& t, auto& v) { t.services().cache->renameVideo(v[1], "Renamed"); },
        { "Title 4", "Title 3", "Renamed", "Title 1" } },
    { "MovePhone", UserInterfaceIdiom::Phone,
        [](LibraryTest& t, auto& v) {
            // Setting lastModified to the stack's now makes v[0], Title 1 and the oldest, the
            // newest, so it leaps from the last row to the first. The expected order bears out
            // that the list sorts by this date. The setters are committed with saveContext.
            v[0]->setLastModified(t.services().stack->now());
            v[0]->setTitle("Moved");
            t.services().stack->saveContext();
        },
        { "Moved", "Title 4", "Title 3", "Title 2" } },
    { "InsertTablet", UserInterfaceIdiom::Pad, [](LibraryTest& t, auto&) { t.addVideo(5); }, { "Title 5", "Title 4", "Title 3", "Title 2", "Title 1" } },
    { "DeleteTablet", UserInterfaceIdiom::Pad, [](LibraryTest& t, auto& v) { t.services().cache->deleteObject(v[2]); }, { "Title 4", "Title 2", "Title 1" } },
    { "UpdateTablet", UserInterfaceIdiom::Pad, [](LibraryTest& t, auto& v) { t.services().cache->renameVideo(v[1], "Renamed"); },
        { "Title 4", "Title 3", "Renamed", "Title 1" } },
    { "MoveTablet", UserInterfaceIdiom::Pad,
        [](LibraryTest& t, auto& v) {
            // Same change as MovePhone, under the Pad idiom.
            v[0]->setLastModified(t.services().stack->now());
            v[0]->setTitle("Moved");
            t.services().stack->saveContext();
        },
        { "Moved", "Title 4", "Title 3", "Title 2" } },
};

INSTANTIATE_TEST_SUITE_P(Changes, LiveChangeTest, ::testing::ValuesIn(kLiveChanges), [](const auto& info) { return info.param.name; });

TEST_F(CoreDataListTest, EditingSelectsSeveralRowsAndTheEditBarActsOnThem)
{
    open();
    for (int n = 1; n <= 4; ++n)
        addVideo(n);
    auto list = showList();
    const auto back = std::make_shared<BarButtonItem>("Back", BarButtonItemStyle::Plain);
    list->navigationItem()->setLeftBarButtonItem(back);

    // Entering edit mode turns the button into a Done-styled "Done". It also puts the clear button
    // in the left slot and swaps the tab bar for the edit bar.
    tapItem(list->editButton());
    ASSERT_TRUE(list->editing());
    EXPECT_EQ(list->editButton()->title(), localized("Done"));
    EXPECT_EQ(list->editButton()->style(), BarButtonItemStyle::Done);
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), list->clearButton()) << "the clear button takes the left place";
    EXPECT_TRUE(driver().isOnScreen(list->editBar()));
    EXPECT_TRUE(tabBar->tabBarHidden()) << "the edit bar replaces the tab bar";

    // Nothing selected: delete and move are off, and the delete action asks nothing.
    EXPECT_FALSE(list->editBarDeleteButton()->enabled());
    EXPECT_FALSE(list->editBarMoveButton()->enabled());
    EXPECT_TRUE(list->editBarSelectAllButton()->enabled());
    // With nothing selected, the delete handler returns without showing a sheet.
    list->didTapOnDeleteOnEditBar();
    EXPECT_TRUE(driver().actionSheets().empty());

    // Rows run newest first, so row 3 is Title 1 and row 1 is Title 3; selectedObjects keeps the
    // order of the taps.
    tapRow(*list, 3);
    tapRow(*list, 1);
    EXPECT_TRUE(list->taps.empty()) << "a tap while editing only selects";
    EXPECT_TRUE(list->editBarDeleteButton()->enabled());
    EXPECT_TRUE(list->editBarMoveButton()->enabled());
    std::vector<std::string> selected;
    for (const auto& object : list->selectedObjects())
        selected.push_back(std::static_pointer_cast<KNVideo>(object)->title());
    EXPECT_EQ(selected, (std::vector<std::string> { "Title 1", "Title 3" })) << "in the order of selection";

    // Delete acts only on the selection and asks first, through a sheet with the delete-selected
    // tag; choosing Delete removes Title 1 and Title 3.
    tapItem(list->editBarDeleteButton());
    auto sheet = driver().topActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), YCCoreDataListViewController::kDeleteSelectedActionSheetTag);
    EXPECT_EQ(sheet->title(), localized("Delete_Warning"));
    ASSERT_TRUE(chooseInSheet(localized("Delete")));
    driver().finishAnimations();
    EXPECT_EQ(shown(*list), (std::vector<std::string> { "Title 4", "Title 2" }));
    EXPECT_EQ(services().cache->videoCount(), 2u);
    EXPECT_FALSE(list->editBarDeleteButton()->enabled()) << "the deleted rows left the selection";

    // Select-all takes the two rows that remain and then disables itself.
    tapItem(list->editBarSelectAllButton());
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows().size(), 2u);
    EXPECT_FALSE(list->editBarSelectAllButton()->enabled()) << "everything is selected";

    // Leaving edit mode restores the "Back" item, the tab bar and normal taps, which are recorded
    // again.
    tapItem(list->editButton());
    EXPECT_FALSE(list->editing());
    EXPECT_EQ(list->editButton()->title(), localized("Edit"));
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), back) << "the left item comes back";
    EXPECT_FALSE(driver().isOnScreen(list->editBar()));
    EXPECT_FALSE(tabBar->tabBarHidden());
    tapRow(*list, 0);
    EXPECT_EQ(list->taps, std::vector<std::string> { "Title 4" });
}

TEST_F(CoreDataListTest, ClearAllAsksFirstAndASecondTapOnlyClosesTheQuestion)
{
    open();
    for (int n = 1; n <= 3; ++n)
        addVideo(n);
    auto list = showList();
    tapItem(list->editButton());
    tapItem(list->clearButton());
    ASSERT_TRUE(driver().topActionSheet());
    EXPECT_EQ(driver().topActionSheet()->tag(), YCCoreDataListViewController::kClearAllActionSheetTag);
    // Calling the clear-all handler while its sheet is up only dismisses the sheet; all three
    // videos remain.
    list->didTapOnClearAll();
    driver().finishAnimations();
    EXPECT_FALSE(driver().topActionSheet());
    EXPECT_EQ(services().cache->videoCount(), 3u);

    // A fresh call opens the sheet again, and choosing Clear_All empties the store and ends
    // editing.
    list->didTapOnClearAll();
    ASSERT_TRUE(chooseInSheet(localized("Clear_All")));
    driver().finishAnimations();
    EXPECT_EQ(services().cache->videoCount(), 0u);
    EXPECT_TRUE(shown(*list).empty());
    EXPECT_FALSE(list->editing()) << "clearing ends editing";
}

TEST_F(CoreDataListTest, ClearingAFolderWhileOneOfItsVideosPlaysKeepsThatOneWithItsAlert)
{
    open();
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(3, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(4, KNVideoState::Finished, {}, "Author", "Cache");
    // Videos 1 and 3 are marked as playing, so clearing Trips can remove only video 2.
    player->playing = { id(1), id(3) };
    auto list = showList("Trips");
    ASSERT_EQ(shown(*list).size(), 3u);
    tapItem(list->editButton());
    list->didTapOnClearAll();
    ASSERT_TRUE(chooseInSheet(localized("Clear_All")));
    driver().finishAnimations();
    // The two playing videos stay, newest first, and each refusal raises its own alert.
    EXPECT_EQ(shown(*list), (std::vector<std::string> { "Title 3", "Title 1" }));
    // Video 4 is in "Cache", outside the list's Trips filter, so clear-all does not touch it.
    EXPECT_TRUE(services().cache->videoOfID(id(4))) << "another folder's video stays";
    EXPECT_EQ(alertTitles(), (std::vector<std::string>(2, localized("Delete_Playing_Video_Title")))) << "one alert per refused video";
}

TEST_F(CoreDataListTest, SwipingARowOffersItsDeleteButton)
{
    open();
    addVideo(1);
    addVideo(2);
    auto list = showList();
    // Row 0 is Title 2, the newest; a left swipe exposes the button with identifier
    // DeleteConfirmationButton.
    driver().swipe(cellAt(*list->listView(), 0), SwipeDirection::Left);
    ASSERT_TRUE(driver().tapId("DeleteConfirmationButton"));
    driver().finishAnimations();
    EXPECT_EQ(shown(*list), std::vector<std::string> { "Title 1" });
    EXPECT_FALSE(services().cache->videoOfID(id(2)));
}

struct SearchCase {
    std::string name;
    std::string text;
    std::string folder; // the screen's fixed filter, or none
    std::vector<std::string> expected;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class SearchTest : public CoreDataListTest, public ::testing::WithParamInterface<SearchCase> { };

TEST_P(SearchTest, FindsTitleOrAuthorIgnoringCaseAndAccents)
{
    const auto& c = GetParam();
    open();
    // Titles and authors are spread over Pets and Food so a case can match through either field
    // and be narrowed by folder.
    addVideo(1, KNVideoState::Finished, "Dog days", "Catherine", "Pets");
    addVideo(2, KNVideoState::Finished, "Concatenate strings", "Someone", "Pets");
    addVideo(3, KNVideoState::Finished, "Dog park", "Someone", "Pets");
    addVideo(4, KNVideoState::Finished, "Crème brûlée", "Chef", "Food");
    addVideo(5, KNVideoState::Finished, "Cat food", "Chef", "Food");
    auto list = showList(c.folder);
    search(*list, c.text);
    ASSERT_TRUE(list->searching());
    EXPECT_TRUE(driver().isOnScreen(list->searchResultsTableView()));
    EXPECT_EQ(searchResults(*list), c.expected);
}

// "cat" in Pets finds Concatenate strings by title and Dog days by its author Catherine. Without a
// filter it also finds Cat food. Results list newest first.
INSTANTIATE_TEST_SUITE_P(Texts, SearchTest,
    ::testing::Values(SearchCase { "AuthorInCapitalsAndTitleInsideAWord", "cat", "Pets", { "Concatenate strings", "Dog days" } },
        SearchCase { "WithoutAFixedFilter", "cat", "", { "Cat food", "Concatenate strings", "Dog days" } },
        SearchCase { "AccentsFoldBothWays", "CREME", "", { "Crème brûlée" } },
        SearchCase { "AccentedTextFindsPlainText", "dög", "Pets", { "Dog park", "Dog days" } },
        SearchCase { "NothingMatches", "zebra", "", {} }),
    [](const auto& info) { return info.param.name; });

TEST_F(CoreDataListTest, AStoreChangeDuringASearchReachesTheSearchResults)
{
    open();
    addVideo(1, KNVideoState::Finished, "Cat one");
    addVideo(2, KNVideoState::Finished, "Dog");
    auto list = showList();
    search(*list, "cat");
    ASSERT_EQ(searchResults(*list), std::vector<std::string> { "Cat one" });
    // Video 3 matches "cat" and video 1 is deleted while the search is open; the main list then
    // holds Dog and Cat two.
    addVideo(3, KNVideoState::Finished, "Cat two");
    services().cache->deleteObject(services().cache->videoOfID(id(1)));
    driver().finishAnimations();
    EXPECT_EQ(searchResults(*list), std::vector<std::string> { "Cat two" });
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2) << "the main list keeps its own rows";

    // A tap in the results is a tap on that object; cancelling ends the search.
    ASSERT_TRUE(driver().tap(cellAt(*list->searchResultsTableView(), 0)));
    EXPECT_EQ(list->taps, std::vector<std::string> { "Cat two" });
    // Cancelling through the search bar delegate call ends searching and hides the results table.
    list->searchBarCancelButtonClicked(*list->searchBar());
    driver().finishAnimations();
    EXPECT_FALSE(list->searching());
    EXPECT_FALSE(driver().isOnScreen(list->searchResultsTableView()));
}

} // namespace
} // namespace kinora::testing
