/*
 * Drives a flow-layout CollectionView through a TestDriver: the fixture builds a 320 by 460 grid
 * of thirty 100-point items with a 40-point footer, and each test then checks frames, cell reuse
 * across scrolling and batch deletes, or tap selection. Items is both data source and delegate, so
 * a test can change its items vector before a delete and read back the selections it recorded.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct Items : CollectionViewDataSource, CollectionViewDelegate {
    std::vector<int> items;
    std::vector<IndexPath> selected;
    int numberOfItemsInSection(CollectionView&, int) override { return static_cast<int>(items.size()); }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, const IndexPath& p) override
    {
        auto cell = grid.dequeueReusableCellWithReuseIdentifier("Cell", p);
        // Each cell is tagged with the item value of its row, so the tag shows which item the cell
        // was last configured for.
        cell->setTag(items[static_cast<std::size_t>(p.row)]);
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& grid, const std::string& kind, const IndexPath& p) override
    {
        auto footer = grid.dequeueReusableSupplementaryViewOfKind(kind, "Footer", p);
        // Tagged -1, a value that none of the items 0 to 29 takes.
        footer->setTag(-1);
        return footer;
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

class CollectionViewTest : public ::testing::Test {
protected:
    CollectionViewTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        driver = std::make_unique<TestDriver>(&env.clock());
        layout = std::make_shared<CollectionViewFlowLayout>();
        layout->setItemSize({ 100, 100 });
        layout->setMinimumLineSpacing(10);
        layout->setMinimumInteritemSpacing(5);
        layout->setSectionInset({ 5, 5, 5, 5 });
        layout->setFooterReferenceSize({ 320, 40 });
        // The layout is fully configured before the grid is built with it; reloadData then queries
        // the data source, and settle lets the driver finish pending work before any test reads
        // frames.
        grid = std::make_shared<CollectionView>(Rect { 0, 0, 320, 460 }, layout);
        driver->window().addSubview(grid);
        items = std::make_shared<Items>();
        for (int i = 0; i < 30; ++i)
            items->items.push_back(i);
        grid->setDataSource(items);
        grid->setDelegate(items);
        grid->reloadData();
        driver->settle();
    }
    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<CollectionViewFlowLayout> layout;
    std::shared_ptr<CollectionView> grid;
    std::shared_ptr<Items> items;
};

TEST_F(CollectionViewTest, FlowLayoutWrapsRowsInsideTheInsetsWithAFooter)
{
    // Three 100-point items fit in 310 points: rows of three, 110 apart.
    EXPECT_EQ(layout->frameForItem({ 0, 0 }), (Rect { 5, 5, 100, 100 }));
    EXPECT_EQ(layout->frameForItem({ 0, 2 }), (Rect { 215, 5, 100, 100 }));
    EXPECT_EQ(layout->frameForItem({ 0, 3 }), (Rect { 5, 115, 100, 100 }));
    // Thirty items at three per row make ten rows: 5 + 1000 + 90 + 5 + 40 = 1140 points.
    EXPECT_EQ(grid->contentSize().height, 5 + 10 * 100 + 9 * 10 + 5 + 40);
    EXPECT_EQ(grid->supplementaryViewForFooterInSection(0), nullptr) << "the footer is out of sight";
    // The footer fills the last 40 points of content, far below the 460-point viewport, so it
    // appears only after scrolling to the largest offset.
    grid->setContentOffset({ 0, grid->maximumContentOffset().y });
    ASSERT_NE(grid->supplementaryViewForFooterInSection(0), nullptr);
}

TEST_F(CollectionViewTest, CellsAreReusedAndBatchUpdatesKeepThem)
{
    const int made = grid->cellsCreatedForTesting();
    // At offset 0, rows 0 to 4 show (they start at 5, 115, 225, 335 and 445); at 550, rows 5 to 9
    // show. Reused cells should cover the scroll, and the slack of three allows at most one extra
    // row of new cells.
    grid->setContentOffset({ 0, 550 });
    EXPECT_LE(grid->cellsCreatedForTesting(), made + 3);
    grid->setContentOffset({ 0, 0 });
    auto third = grid->cellForItemAtIndexPath({ 0, 2 });
    bool completed = false;
    // The model drops its first item inside the update block, before deleteItemsAtIndexPaths, so
    // the count the grid reads afterwards already agrees; the completion has run by the time the
    // call returns.
    grid->performBatchUpdates([&] {
        items->items.erase(items->items.begin());
        grid->deleteItemsAtIndexPaths({ { 0, 0 } });
    }, [&](bool) { completed = true; });
    EXPECT_TRUE(completed);
    // After item 0 goes, the cell that showed row 2 now shows row 1 and moves into the second
    // column: x = 5 + 105 = 110.
    EXPECT_EQ(grid->cellForItemAtIndexPath({ 0, 1 }), third);
    EXPECT_EQ(third->frame(), (Rect { 110, 5, 100, 100 }));
}

TEST_F(CollectionViewTest, TapSelects)
{
    // Item 4 is the middle item of the second row; the tap must reach the delegate and leave that
    // same cell selected.
    driver->tap(grid->cellForItemAtIndexPath({ 0, 4 }));
    EXPECT_EQ(items->selected, (std::vector<IndexPath> { { 0, 4 } }));
    EXPECT_TRUE(grid->cellForItemAtIndexPath({ 0, 4 })->isSelected());
}

} // namespace
