/*
 * Tests the cells that draw video rows, on a phone and on a tablet. A list is made from a
 * test-server feed, each row is scrolled into sight, and its cell's parts are read through
 * partsOf, which handles both the table cell and the collection cell. One test draws a feed of
 * awkward titles and checks their text and placement. The other uses the cache button against the
 * store services to queue, remove and queue a video again.
 */
#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "platform/ui/CollectionView.h"
#include "service/YCFeedStringGenerator.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCVideoCollectionViewCell.h"
#include "ui/browse/YCVideoTableViewCell.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

// Gives the parts of a table cell or a grid cell, and null for any other view. The pointer lives
// inside the cell, so it is valid only while that cell is.
const YCVideoCellParts* partsOf(const std::shared_ptr<View>& cell)
{
    if (auto table = std::dynamic_pointer_cast<YCVideoTableViewCell>(cell))
        return &table->parts();
    if (auto grid = std::dynamic_pointer_cast<YCVideoCollectionViewCell>(cell))
        return &grid->parts();
    return nullptr;
}

struct DeviceCase {
    std::string name;
    UserInterfaceIdiom idiom;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class VideoRowsTest : public BrowseTest, public ::testing::WithParamInterface<DeviceCase> {
protected:
    std::shared_ptr<YCBaseListViewController> showList(const std::string& path)
    {
        auto list = YCBaseTableFactory::videoListViewControllerWithURL(feedUrl(path), false);
        show(list);
        return list;
    }
    // The cell of a row, scrolled into sight.
    std::shared_ptr<View> cellAt(YCBaseListViewController& list, int row)
    {
        auto& scroll = list.listView()->scrollView();
        // The list's scroll view is itself the table or the grid, so it is cast to each and asked
        // to bring the row into sight. The cell is looked up only after settle.
        if (auto table = std::dynamic_pointer_cast<TableView>(scroll.shared_from_this()))
            table->scrollToRowAtIndexPath({ 0, row }, TableViewScrollPosition::Middle, false);
        else if (auto grid = std::dynamic_pointer_cast<CollectionView>(scroll.shared_from_this()))
            grid->scrollToItemAtIndexPath({ 0, row }, false);
        driver().settle();
        return list.listView()->cellForItemAtIndexPath({ 0, row });
    }
};

// The feed has 16 rows. At least one title must hold raw markup and entities, and one must be
// 10,000 characters long.
TEST_P(VideoRowsTest, HostileTitlesAreDrawnAsTheyAreInsideTheirCells)
{
    open(GetParam().idiom);
    auto list = showList("/feeds/api/standardfeeds/standin_hostile");
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_EQ(rows(*list), 16);
    bool sawMarkup = false, sawLong = false;
    for (int row = 0; row < rows(*list); ++row) {
        auto cell = cellAt(*list, row);
        const auto* parts = partsOf(cell);
        ASSERT_NE(parts, nullptr) << "row " << row;
        const auto entry = list->entryAtIndex(row);
        // The text is the service's, untouched: no markup or entity is interpreted.
        EXPECT_EQ(parts->titleLabel->text(), YCFeedStringGenerator::titleOfVideo(*entry)) << "row " << row;
        sawMarkup = sawMarkup || parts->titleLabel->text().find("<b>bold</b> &amp; <script>") != std::string::npos;
        sawLong = sawLong || parts->titleLabel->text().size() == 10000;
        // However long, a title stays in its place inside the cell.
        const Rect title = parts->titleLabel->frame();
        // Both the bottom and the right edge of the title must lie within the cell's bounds.
        EXPECT_LE(title.y() + title.height(), cell->bounds().height()) << "row " << row;
        EXPECT_LE(title.x() + title.width(), cell->bounds().width()) << "row " << row;
        // Writes one snapshot per row into the app's home.
        ASSERT_TRUE(driver().snapshot(env->app.home() / ("hostile-" + std::to_string(row) + ".png")).ok()) << "row " << row;
    }
    EXPECT_TRUE(sawMarkup);
    EXPECT_TRUE(sawLong);
}

// With quick download on, a tap queues the video at once in the quick quality, in the default
// folder. A second tap removes the unfinished video, and a third queues it again.
TEST_P(VideoRowsTest, TheCacheButtonQueuesTheVideoInTheQuickQualityAndTakesItBack)
{
    open(GetParam().idiom);
    startStore();
    YCVideoDownloadService::setQuickDownload(true);
    auto list = showList("/feeds/api/standardfeeds/top_rated");
    ASSERT_TRUE(waitLoaded(list));
    auto cell = cellAt(*list, 1);
    const auto* parts = partsOf(cell);
    ASSERT_NE(parts, nullptr);
    // The row's video id is the key for looking it up in the store.
    const auto videoID = *YCFeedStringGenerator::videoIdOfVideo(*list->entryAtIndex(1));
    auto store = StoreServices::shared().cache;
    ASSERT_TRUE(driver().isOnScreen(parts->cacheButton));
    EXPECT_FALSE(driver().isOnScreen(parts->cahcedLabel));
    EXPECT_FALSE(parts->cacheButton->isSelected());

    ASSERT_TRUE(driver().tap(parts->cacheButton));
    auto video = store->videoOfID(videoID);
    ASSERT_NE(video, nullptr) << "queued at once";
    EXPECT_EQ(video->quality(), KNVideo::qualityOfQualityCode(YCVideoDownloadService::quickCacheQualityCode()));
    ASSERT_NE(video->folder(), nullptr);
    EXPECT_EQ(video->folder()->name(), StoreServices::shared().folder->defaultFolder()->name());
    // The row's cell is fetched afresh for each check instead of reusing the earlier parts
    // pointer.
    EXPECT_TRUE(partsOf(list->listView()->cellForItemAtIndexPath({ 0, 1 }))->cacheButton->isSelected());

    // A queued video that is not finished is taken out of the store by the same button.
    ASSERT_TRUE(driver().tap(partsOf(list->listView()->cellForItemAtIndexPath({ 0, 1 }))->cacheButton));
    EXPECT_EQ(store->videoOfID(videoID), nullptr);
    EXPECT_FALSE(partsOf(list->listView()->cellForItemAtIndexPath({ 0, 1 }))->cacheButton->isSelected());
    ASSERT_TRUE(driver().tap(partsOf(list->listView()->cellForItemAtIndexPath({ 0, 1 }))->cacheButton));
    EXPECT_NE(store->videoOfID(videoID), nullptr) << "and queued again";

    // Without quick download the row shows whether the video is downloaded instead.
    YCVideoDownloadService::setQuickDownload(false);
    // With quick download off the button is gone. The cached label stays hidden too, because the
    // video is only queued.
    driver().settle();
    const auto* after = partsOf(list->listView()->cellForItemAtIndexPath({ 0, 1 }));
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(driver().isOnScreen(after->cacheButton));
    EXPECT_FALSE(driver().isOnScreen(after->cahcedLabel)) << "queued, not downloaded";
}

INSTANTIATE_TEST_SUITE_P(Devices, VideoRowsTest,
    ::testing::Values(DeviceCase { "Phone", UserInterfaceIdiom::Phone }, DeviceCase { "Tablet", UserInterfaceIdiom::Pad }),
    [](const auto& info) { return info.param.name; });

} // namespace
