/*
 * Drives TableView through Model, a test object that is both data source and delegate. The tests
 * cover cell reuse, batch updates, selection, deleting, reordering, accessory buttons, grouped
 * layout, sticky headers and row animations. Model holds its rows as nested string vectors and
 * appends a description of each delegate call to `events`, which the tests compare in order. Every
 * batch change edits `model->sections` first and then tells the table the matching index paths,
 * because the table checks those edits against the counts the data source returns. The fixture
 * registers one "Cell" class, and `show` installs the model and reloads.
 */
#include "platform/foundation/Log.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A table model of named rows per section that records what the table tells it.
struct Model : TableViewDataSource, TableViewDelegate {
    // Starts as one empty section, so a table is valid even before `show` fills it.
    std::vector<std::vector<std::string>> sections { {} };
    std::vector<std::string> events;
    // The answer to every canMoveRowAtIndexPath call. Reorder tests set it to true before editing
    // starts.
    bool movable { false };

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return static_cast<int>(sections[static_cast<std::size_t>(s)].size()); }
    // Dequeues the identifier "Cell", which works only because the fixture registers it. Every
    // cell is asked to show its reorder control. The table presumably displays it only while
    // editing and when the row can move.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        cell->textLabel()->setText(sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)]);
        cell->setShowsReorderControl(true);
        return cell;
    }
    bool canMoveRowAtIndexPath(TableView&, const IndexPath&) override { return movable; }
    // Records every commit, but removes a row only for Delete. The model row is erased before
    // deleteRowsAtIndexPaths so the table's count check sees the new size.
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override
    {
        events.push_back("commit " + p.description());
        if (style != TableViewCellEditingStyle::Delete)
            return;
        auto& rows = sections[static_cast<std::size_t>(p.section)];
        rows.erase(rows.begin() + p.row);
        table.deleteRowsAtIndexPaths({ p }, TableViewRowAnimation::Fade);
    }
    void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override
    {
        events.push_back("move " + from.description() + " " + to.description());
        // The row is copied before the erase, because erasing invalidates references into the
        // vector. `to.row` then indexes the list after removal, as the table reports it.
        auto row = sections[static_cast<std::size_t>(from.section)][static_cast<std::size_t>(from.row)];
        auto& source = sections[static_cast<std::size_t>(from.section)];
        source.erase(source.begin() + from.row);
        auto& target = sections[static_cast<std::size_t>(to.section)];
        target.insert(target.begin() + to.row, row);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { events.push_back("select " + p.description()); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override { events.push_back("deselect " + p.description()); }
    // Refuses only row 1 of any section when section 0's second row is "locked". Returning nullopt
    // means no select and no deselect events.
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override
    {
        if (p.row == 1 && sections[0].size() > 1 && sections[0][1] == "locked")
            return std::nullopt;
        return p;
    }
    void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& p) override { events.push_back("accessory " + p.description()); }
};

// Numbers rows from 0 after the prefix. For example, rows(3, "A") gives A0, A1 and A2.
std::vector<std::string> rows(int count, const std::string& prefix = "Row ")
{
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i)
        r.push_back(prefix + std::to_string(i));
    return r;
}

class TableViewTest : public ::testing::Test {
protected:
    TableViewTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        driver = std::make_unique<TestDriver>(&env.clock());
        model = std::make_shared<Model>();
        table = std::make_shared<TableView>(Rect { 0, 0, 320, 440 });
        table->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Default, id); }, "Cell");
        driver->window().addSubview(table);
    }
    // Replaces the data, attaches the same model as both source and delegate, reloads, and settles
    // so cells are laid out before the test inspects them.
    void show(std::vector<std::vector<std::string>> sections)
    {
        model->sections = std::move(sections);
        table->setDataSource(model);
        table->setDelegate(model);
        table->reloadData();
        driver->settle();
    }
    // Texts follow the order of indexPathsForVisibleRows. Only rows that currently have cells
    // appear.
    std::vector<std::string> visibleTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& path : table->indexPathsForVisibleRows())
            texts.push_back(table->cellForRowAtIndexPath(path)->textLabel()->text());
        return texts;
    }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<Model> model;
    std::shared_ptr<TableView> table;
};

// 100 rows of 44 points make 4400 points of content. An offset of 2200 = 50·44 puts row 50 at the
// top, and row 0 has no cell. The unchanged creation counter shows that the scrolled-away cells
// were reused.
TEST_F(TableViewTest, OnlyRowsInSightHaveCellsAndScrolledAwayCellsAreReused)
{
    show({ rows(100) });
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10u); // 440 / 44
    EXPECT_EQ(table->contentSize().height, 4400);
    const int made = table->cellsCreatedForTesting();
    table->setContentOffset({ 0, 2200 });
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 50 })->textLabel()->text(), "Row 50");
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
    EXPECT_EQ(table->cellsCreatedForTesting(), made) << "the cells of rows 0-9 serve rows 50-59";
}

// Deleted paths refer to the rows before the batch and inserted paths to the rows after it.
// Deleting row 1 and inserting at 0 leaves "Row 3" at index 3, so both its cell and its selection
// stay there.
TEST_F(TableViewTest, BatchUpdatesKeepCellsAndSelectionWithTheirRows)
{
    show({ rows(5) });
    table->selectRowAtIndexPath(IndexPath { 0, 3 }, false, TableViewScrollPosition::None);
    auto row3 = table->cellForRowAtIndexPath({ 0, 3 });
    table->beginUpdates();
    model->sections[0].erase(model->sections[0].begin() + 1); // Row 1
    model->sections[0].insert(model->sections[0].begin(), "New");
    table->deleteRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string> { "New", "Row 0", "Row 2", "Row 3", "Row 4" }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 3 }), row3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));
    EXPECT_TRUE(row3->isSelected());
}

// The two moves mirror the swap of A0 and A2 in the model, so A0's cell ends at (0,2). Reloading
// (1,1) refreshes its text from the model.
TEST_F(TableViewTest, MovesAndReloadsAndSectionChanges)
{
    show({ rows(3, "A"), rows(2, "B") });
    auto a0 = table->cellForRowAtIndexPath({ 0, 0 });
    std::swap(model->sections[0][0], model->sections[0][2]);
    model->sections[1][1] = "B1 changed";
    table->beginUpdates();
    table->moveRowAtIndexPath({ 0, 0 }, { 0, 2 });
    table->moveRowAtIndexPath({ 0, 2 }, { 0, 0 });
    table->reloadRowsAtIndexPaths({ { 1, 1 } }, TableViewRowAnimation::None);
    table->endUpdates();
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), a0);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 1 })->textLabel()->text(), "B1 changed");

    // Inserting a new section 0 shifts every later section by one, so A0's cell is now at (1,2).
    model->sections.insert(model->sections.begin(), rows(1, "Z"));
    table->insertSections({ 0 }, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 2 }), a0);
}

// The model gained two rows but the table is told of one. The table logs a single line naming the
// expected count, 3 + 1 = 4, and reloads, so all five rows show.
TEST_F(TableViewTest, ABatchThatDoesNotMatchTheModelReloadsInsteadOfCrashing)
{
    show({ rows(3) });
    std::vector<std::string> log;
    platform::ScopedLogCapture capture([&](const std::string& line) { log.push_back(line); });
    model->sections[0].push_back("Extra");
    model->sections[0].push_back("Another");
    table->insertRowsAtIndexPaths({ { 0, 3 } }, TableViewRowAnimation::Fade); // says one, model has two more
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("should be 4"), std::string::npos) << log[0];
    EXPECT_EQ(visibleTexts().size(), 5u);
    EXPECT_EQ(visibleTexts().back(), "Another");
}

// With single selection, the tap on row 2 first deselects row 0, giving the event order shown.
// With multiple selection, tapping row 3 adds it, and tapping the already selected row 2 deselects
// it.
TEST_F(TableViewTest, TappingSelectsAndSingleSelectionMovesWhileMultipleToggles)
{
    show({ rows(4) });
    driver->tap(table->cellForRowAtIndexPath({ 0, 0 }));
    driver->tap(table->cellForRowAtIndexPath({ 0, 2 }));
    EXPECT_EQ(model->events, (std::vector<std::string> { "select [0, 0]", "deselect [0, 0]", "select [0, 2]" }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 0, 2 } }));

    model->events.clear();
    table->setAllowsMultipleSelection(true);
    driver->tap(table->cellForRowAtIndexPath({ 0, 3 }));
    driver->tap(table->cellForRowAtIndexPath({ 0, 2 }));
    EXPECT_EQ(model->events, (std::vector<std::string> { "select [0, 3]", "deselect [0, 2]" }));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 0, 3 } }));
}

TEST_F(TableViewTest, WillSelectCanRefuseAndADragDoesNotSelect)
{
    show({ { "Row 0", "locked", "Row 2" } });
    // The "locked" row is refused by willSelectRowAtIndexPath, so no events are produced and
    // nothing becomes selected.
    driver->tap(table->cellForRowAtIndexPath({ 0, 1 }));
    EXPECT_TRUE(model->events.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    auto cell = table->cellForRowAtIndexPath({ 0, 2 });
    const Point start = cell->convertPointToView(cell->bounds().center(), nullptr);
    // A 60-point vertical drag that starts on row 2 must not select it.
    driver->drag(start, { start.x, start.y - 60 });
    EXPECT_TRUE(model->events.empty()) << "a pan takes the touch from the cell";
}

// The first tap on the editing control only shows the delete confirmation. The commit, and the
// removal of row 1, happen only after the confirmation button is tapped.
TEST_F(TableViewTest, DeletingWhileEditingGoesThroughTheConfirmationButton)
{
    show({ rows(3) });
    table->setEditing(true, false);
    driver->settle();
    auto cell = table->cellForRowAtIndexPath({ 0, 1 });
    auto control = std::find_if(cell->subviews().begin(), cell->subviews().end(), [](const auto& v) { return v->accessibilityIdentifier() == "EditingControl"; });
    ASSERT_NE(control, cell->subviews().end());
    driver->tap(*control);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(model->events.empty());
    driver->tapId("DeleteConfirmationButton");
    EXPECT_EQ(model->events, (std::vector<std::string> { "commit [0, 1]" }));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string> { "Row 0", "Row 2" }));
}

TEST_F(TableViewTest, DraggingTheReorderControlMovesTheRow)
{
    model->movable = true;
    show({ rows(4) });
    table->setEditing(true, false);
    driver->settle();
    auto cell = table->cellForRowAtIndexPath({ 0, 0 });
    auto grip = std::find_if(cell->subviews().begin(), cell->subviews().end(), [](const auto& v) { return v->accessibilityIdentifier() == "ReorderControl"; });
    ASSERT_NE(grip, cell->subviews().end());
    const Point start = (*grip)->convertPointToView((*grip)->bounds().center(), nullptr);
    // Dragging the grip down 88 points, two rows of 44, reports a move from (0,0) to (0,2).
    // Model::moveRowAtIndexPath then reorders the data.
    driver->drag(start, { start.x, start.y + 44 * 2 });
    EXPECT_EQ(model->events, (std::vector<std::string> { "move [0, 0] [0, 2]" }));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string> { "Row 1", "Row 2", "Row 0", "Row 3" }));
}

TEST_F(TableViewTest, DetailButtonTellsTheDelegate)
{
    show({ rows(2) });
    table->cellForRowAtIndexPath({ 0, 1 })->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    driver->settle();
    // The detail button is found among all Buttons in the window by its accessibility identifier,
    // not as a subview of the cell.
    auto buttons = driver->findAll<Button>();
    auto detail = std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b->accessibilityIdentifier() == "DetailDisclosureButton"; });
    ASSERT_NE(detail, buttons.end());
    EXPECT_TRUE(driver->tap(*detail));
    EXPECT_EQ(model->events, (std::vector<std::string> { "accessory [0, 1]" }));
}

// Only the data source is set here. Titled returns a footer only for section 0. In the grouped
// style, the 320-point table insets rows by 10 on each side, giving {10, 10, 300, 44}. The footer
// must be taller than 20 and its text must be on screen.
TEST_F(TableViewTest, GroupedSectionsHaveTitlesAndGaps)
{
    struct Titled : Model {
        std::optional<std::string> titleForFooterInSection(TableView&, int s) override { return s == 0 ? std::optional<std::string>("Explanation") : std::nullopt; }
    };
    auto titled = std::make_shared<Titled>();
    titled->sections = { rows(1), rows(1) };
    auto grouped = std::make_shared<TableView>(Rect { 0, 0, 320, 440 }, TableViewStyle::Grouped);
    grouped->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Value1, id); }, "Cell");
    driver->window().addSubview(grouped);
    grouped->setDataSource(titled);
    grouped->reloadData();
    driver->settle();
    EXPECT_EQ(grouped->rectForRowAtIndexPath({ 0, 0 }), (Rect { 10, 10, 300, 44 }));
    EXPECT_GT(grouped->rectForFooterInSection(0).height(), 20);
    EXPECT_NE(driver->findByText("Explanation"), nullptr);
}

} // namespace

namespace {

// Returns nullptr when the cell has no subview whose accessibility identifier is "ReorderControl".
std::shared_ptr<View> reorderGrip(const std::shared_ptr<TableViewCell>& cell)
{
    auto grip = std::find_if(cell->subviews().begin(), cell->subviews().end(), [](const auto& v) { return v->accessibilityIdentifier() == "ReorderControl"; });
    return grip == cell->subviews().end() ? nullptr : *grip;
}

struct TitledModel : Model {
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override { return "Section " + std::to_string(section); }
};

TEST_F(TableViewTest, APlainTablesHeaderStaysAtTheTopUntilItsSectionEndsPushesItUp)
{
    // The fixture's model is replaced before `show`, so the table uses the subclass that adds
    // section headers.
    model = std::make_shared<TitledModel>();
    show({ rows(10, "A"), rows(10, "B"), rows(10, "C") });
    const Rect first = table->rectForSection(0);
    const Rect second = table->rectForSection(1);
    // At offset 100, section 0's header is pinned at y 100, the visible top. Near the end of the
    // section it is pushed up so that its bottom meets the section's end. Section 1's header stays
    // at its section's origin.
    table->setContentOffset({ 0, 100 });
    driver->settle();
    auto header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame().y(), 100) << "pinned to the top edge";
    table->setContentOffset({ 0, first.maxY() - 5 });
    driver->settle();
    EXPECT_EQ(header->frame().maxY(), first.maxY()) << "pushed up by the end of its section";
    EXPECT_EQ(table->headerViewForSection(1)->frame().y(), second.y());
}

TEST_F(TableViewTest, ASwipeToTheLeftOffersTheDeleteButton)
{
    show({ rows(3) });
    auto cell = table->cellForRowAtIndexPath({ 0, 1 });
    // A left swipe only offers the confirmation button, and the commit waits for the tap. A right
    // swipe on another cell must offer nothing.
    driver->swipe(cell, SwipeDirection::Left);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(model->events.empty()) << "nothing is deleted before the button";
    ASSERT_TRUE(driver->tapId("DeleteConfirmationButton"));
    EXPECT_EQ(model->events, (std::vector<std::string> { "commit [0, 1]" }));
    driver->finishAnimations();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string> { "Row 0", "Row 2" }));

    // A swipe to the right offers nothing.
    auto other = table->cellForRowAtIndexPath({ 0, 0 });
    driver->swipe(other, SwipeDirection::Right);
    EXPECT_FALSE(other->showingDeleteConfirmation());
}

TEST_F(TableViewTest, WhileARowIsDraggedTheRowsItPassesMoveAside)
{
    model->movable = true;
    show({ rows(5) });
    table->setEditing(true, false);
    driver->settle();
    auto grip = reorderGrip(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_NE(grip, nullptr);
    const Point start = grip->convertPointToView(grip->bounds().center(), nullptr);
    // Eight moves of 11 points each bring the grip 88 points down. While the touch is still held,
    // the destination is (0,2): row 1 moves up to y 0, row 2 to 44, and row 3 keeps 132. The model
    // is told only on touchUp.
    ASSERT_TRUE(driver->touchDown(grip));
    for (int step = 1; step <= 8; ++step)
        driver->touchMove({ start.x, start.y + 44 * 2 * step / 8.0 });
    driver->finishAnimations();
    EXPECT_EQ(table->reorderDestinationForTesting(), (IndexPath { 0, 2 }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 1 })->frame().y(), 0) << "row 1 moved up into the gap";
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 })->frame().y(), 44);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 3 })->frame().y(), 3 * 44) << "rows below the destination stay";
    EXPECT_TRUE(model->events.empty());
    driver->touchUp({ start.x, start.y + 44 * 2 });
    EXPECT_EQ(model->events, (std::vector<std::string> { "move [0, 0] [0, 2]" }));
}

TEST_F(TableViewTest, DraggingARowToTheBottomEdgeScrollsTheTable)
{
    model->movable = true;
    show({ rows(100) });
    table->setEditing(true, false);
    driver->settle();
    auto grip = reorderGrip(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_NE(grip, nullptr);
    const Point start = grip->convertPointToView(grip->bounds().center(), nullptr);
    // The edge point is 10 points above the table's bottom, in window coordinates. Each of the 40
    // moves alternates by 1 point, so every one counts as a move and scrolls by at least
    // kReorderScrollStep, giving at least 39 steps. Row 0 must then land beyond index 10, past the
    // first screen.
    const Point edge = table->convertPointToView({ start.x, table->bounds().maxY() - 10 }, nullptr);
    ASSERT_TRUE(driver->touchDown(grip));
    driver->touchMove({ start.x, (start.y + edge.y) / 2 });
    for (int step = 0; step < 40; ++step)
        driver->touchMove({ edge.x, edge.y + (step % 2) });
    EXPECT_GE(table->contentOffset().y, 39 * TableView::kReorderScrollStep);
    driver->touchUp({ edge.x, edge.y });
    ASSERT_EQ(model->events.size(), 1u);
    EXPECT_GT(model->sections[0].size(), 0u);
    // The row landed beyond the first screen of rows.
    const auto moved = std::find(model->sections[0].begin(), model->sections[0].end(), "Row 0") - model->sections[0].begin();
    EXPECT_GT(moved, 10);
}

TEST_F(TableViewTest, InsertedRowsFadeInAndTheRowsBelowSlideDown)
{
    show({ rows(5) });
    auto below = table->cellForRowAtIndexPath({ 0, 1 });
    model->sections[0].insert(model->sections[0].begin() + 1, "New");
    // Inserting at row 1 sets the old row 1's model frame to y 88 at once, while its presentation
    // frame starts at 44 and slides. The inserted cell fades in from an alpha near 0.
    // finishAnimations completes both.
    table->insertRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::Fade);
    ASSERT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), below);
    EXPECT_EQ(below->frame().y(), 88) << "the model frame is the new place at once";
    EXPECT_EQ(below->presentationFrame().y(), 44) << "drawn from where it was";
    auto inserted = table->cellForRowAtIndexPath({ 0, 1 });
    EXPECT_LT(inserted->presentationAlpha(), 0.01);
    driver->finishAnimations();
    EXPECT_EQ(below->presentationFrame().y(), 88);
    EXPECT_EQ(inserted->presentationAlpha(), 1);

    model->sections[0].erase(model->sections[0].begin() + 1);
    // With TableViewRowAnimation::None, the presentation frame moves back to 44 immediately, with
    // no animation to finish.
    table->deleteRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::None);
    EXPECT_EQ(below->presentationFrame().y(), 44) << "no animation asked: at once";
}

} // namespace
