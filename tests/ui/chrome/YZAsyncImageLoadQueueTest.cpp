#include "platform/net/FileURL.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "tests/support/Wait.h"
#include "tests/ui/UiTestEnvironment.h"
#include "tools/kinora-sim/Server.h"
#include "ui/chrome/YZAsyncImageLoadOperation.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/chrome/YZWebImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

using namespace kinora;
using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

constexpr Size kCellThumbnail { 120, 90 };

struct CountingDelegate : YZAsyncImageLoadOperationDelegate {
    int willLoads = 0;
    int didLoads = 0;
    void willImageLoad() override { ++willLoads; }
    void didImageLoad() override { ++didLoads; }
};

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            first = catalogue.videos().at(0).id;
            second = catalogue.videos().at(1).id;
        });
        view = std::make_shared<ImageView>(Rect { {}, kCellThumbnail });
    }
    void TearDown() override
    {
        // Nothing may stay parked in the stand-in while the queue waits for its workers.
        server.releaseHeldAnswers();
        queue.reset();
    }

    std::string thumbnailUrl(const std::string& video) const { return server.baseUrl() + "/vi/" + video + "/mqdefault.jpg"; }

    // The picture the loader should deliver for the address: the same bytes decoded and
    // scaled to the view's pixels.
    Image::Pointer expectedPicture(const std::string& url) const
    {
        auto response = platform::net::perform(platform::net::HttpRequest::get(url));
        EXPECT_TRUE(response.ok());
        if (!response.ok())
            return nullptr;
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(response->body.data()), response->body.size());
        auto image = ImageDecoder::decodeToFill(bytes, kCellThumbnail, Screen::mainScreen().scale());
        return image.ok() ? *image : nullptr;
    }

    static bool samePixels(const Image::Pointer& a, const Image::Pointer& b)
    {
        if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
            return false;
        for (auto [x, y] : { std::pair { 0, 0 }, { a->pixelWidth() / 2, a->pixelHeight() / 2 }, { a->pixelWidth() - 1, a->pixelHeight() - 1 } })
            if (!(a->pixelAt(x, y) == b->pixelAt(x, y)))
                return false;
        return true;
    }

    bool runUntil(const std::function<bool()>& done) { return env.app.mainLoop().runUntil(done, 10s); }
    // Waits, without running the main loop, until the queue's workers are done: their
    // pictures are then posted and not yet delivered.
    bool waitForWorkers()
    {
        return kinora::testing::waitUntil([&] { return queue->operationCount() == 0; });
    }
    bool waitForHeldAnswers(std::size_t count)
    {
        return kinora::testing::waitUntil([&] { return server.heldAnswerCount() >= count; });
    }

    sim::Server server { 5 };
    kinora::testing::UiTestEnvironment env;
    std::unique_ptr<platform::OperationQueue> queue = std::make_unique<platform::OperationQueue>(2);
    std::shared_ptr<ImageView> view;
    std::string first;
    std::string second;
};

TEST_F(ThumbnailLoaderTest, DeliversThePictureScaledToTheViewsPixels)
{
    const auto url = thumbnailUrl(first);
    YZAsyncImageLoadQueue::loadImageView(view, url, queue.get());
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->placeholderImage(), YZAsyncImageLoadQueue::placeholderImage());
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->pixelWidth(), 240); // 120 points at the phone's scale 2
    EXPECT_EQ(view->image()->pixelHeight(), 180);
    EXPECT_EQ(view->image()->scale(), 2);
    EXPECT_TRUE(samePixels(view->image(), expectedPicture(url)));
}

TEST_F(ThumbnailLoaderTest, AnEmptyAddressQueuesNothingAndLeavesThePlaceholder)
{
    view->setImage(Image::imageWithColor(Color::black(), kCellThumbnail));
    server.clearRequests();
    YZAsyncImageLoadQueue::loadImageView(view, "", queue.get());
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_TRUE(server.requests().empty());
}

// A cell reused for another row while its first picture is still on the wire: the first
// picture never shows, even when its answer arrives after the second one.
TEST_F(ThumbnailLoaderTest, ARecycledCellNeverShowsThePictureOfItsEarlierRow)
{
    server.holdAnswers("/vi/" + first + "/");
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(first), queue.get());
    ASSERT_TRUE(waitForHeldAnswers(1));

    const auto secondUrl = thumbnailUrl(second);
    YZAsyncImageLoadQueue::loadImageView(view, secondUrl, queue.get());
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    const auto shown = view->image();
    EXPECT_TRUE(samePixels(shown, expectedPicture(secondUrl)));

    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    env.app.mainLoop().runUntilIdle();
    EXPECT_EQ(view->image(), shown);
}

// The worker of the first row has finished and its picture is already posted to the main
// thread when the cell is reused: the queue has forgotten that operation, but it must not
// deliver into the new row's cell.
TEST_F(ThumbnailLoaderTest, ARecycledCellDropsAPictureAlreadyOnItsWayToTheMainThread)
{
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(first), queue.get());
    ASSERT_TRUE(waitForWorkers());

    server.holdAnswers("/vi/" + second + "/");
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(second), queue.get());
    env.app.mainLoop().runUntilIdle(); // delivers the first row's posted picture, if anything does
    EXPECT_EQ(view->image(), nullptr);

    ASSERT_TRUE(waitForHeldAnswers(1));
    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    EXPECT_TRUE(samePixels(view->image(), expectedPicture(thumbnailUrl(second))));
}

TEST_F(ThumbnailLoaderTest, ALateAnswerDoesNotOverwriteAPictureSetMeanwhile)
{
    server.holdAnswers("/vi/" + first + "/");
    auto delegate = std::make_shared<CountingDelegate>();
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(first), true, delegate, queue.get());
    ASSERT_TRUE(waitForHeldAnswers(1));

    const auto local = Image::imageWithColor(Color::rgba(1, 1, 1), kCellThumbnail, 2);
    view->setImage(local);
    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    env.app.mainLoop().runUntilIdle();
    EXPECT_EQ(view->image(), local);
    EXPECT_EQ(delegate->willLoads, 0);
}

TEST_F(ThumbnailLoaderTest, OnlyAPictureSlowerThanFiftyMillisecondsFadesIn)
{
    auto delegate = std::make_shared<CountingDelegate>();
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(first), true, delegate, queue.get());
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(delegate->willLoads, 1);
    env.driver->finishAnimations();
    EXPECT_EQ(delegate->didLoads, 0); // no fade, so no end of one

    server.holdAnswers("/vi/" + second + "/");
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(second), true, delegate, queue.get());
    ASSERT_TRUE(waitForHeldAnswers(1));
    env.app.clock().advance(100ms);
    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(delegate->willLoads, 2);
    EXPECT_EQ(delegate->didLoads, 0);
    env.driver->finishAnimations();
    EXPECT_EQ(delegate->didLoads, 1);
}

TEST_F(ThumbnailLoaderTest, AViewThatHasGoneReceivesNothing)
{
    server.holdAnswers("/vi/" + first + "/");
    auto delegate = std::make_shared<CountingDelegate>();
    YZAsyncImageLoadQueue::loadImageView(view, thumbnailUrl(first), false, delegate, queue.get());
    ASSERT_TRUE(waitForHeldAnswers(1));
    std::weak_ptr<ImageView> gone = view;
    view.reset();
    EXPECT_TRUE(gone.expired()); // the operation does not keep it alive
    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    env.app.mainLoop().runUntilIdle();
    EXPECT_EQ(delegate->willLoads, 0);
}

// A carousel asks for all its pictures at once, on the default queue: they download and
// decode a few at a time, not on a thread each.
TEST_F(ThumbnailLoaderTest, TheDefaultQueueRunsAFewRequestsAtATime)
{
    constexpr int kItems = 24;
    constexpr int kWidth = YZAsyncImageLoadQueue::kDefaultQueueWidth;
    auto& shared = YZAsyncImageLoadQueue::queue();
    server.holdAnswers("/vi/" + first + "/");
    std::vector<std::shared_ptr<ImageView>> items;
    for (int i = 0; i < kItems; ++i) {
        items.push_back(std::make_shared<ImageView>(Rect { {}, kCellThumbnail }));
        YZAsyncImageLoadQueue::loadImageView(items.back(), thumbnailUrl(first) + "?item=" + std::to_string(i), nullptr);
    }
    ASSERT_TRUE(waitForHeldAnswers(kWidth));
    const auto operations = shared.operations();
    EXPECT_EQ(operations.size(), std::size_t(kItems));
    EXPECT_EQ(std::count_if(operations.begin(), operations.end(), [](const auto& operation) { return operation->isExecuting(); }), kWidth);
    EXPECT_EQ(server.heldAnswerCount(), std::size_t(kWidth));

    server.releaseHeldAnswers();
    EXPECT_TRUE(runUntil([&] {
        return std::all_of(items.begin(), items.end(), [](const auto& item) { return item->image() != nullptr; });
    }));
    EXPECT_TRUE(runUntil([&] { return shared.operationCount() == 0; }));
}

// Pictures unfit to show: each leaves the view on its placeholder, is refused without
// allocating for what its header claims, and delivers no picture.
struct HostileCase {
    const char* name;
    const char* path;
    // Whether an (empty) picture is delivered: a body came back but is no picture. A
    // zero-byte body is no data at all, which delivers nothing.
    bool delivers;
};

// Printed by name, so a failing case names itself.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileThumbnailTest : public ThumbnailLoaderTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(HostileThumbnailTest, LeavesThePlaceholder)
{
    const auto& hostile = GetParam();
    view->setImage(Image::imageWithColor(Color::black(), kCellThumbnail));
    auto delegate = std::make_shared<CountingDelegate>();
    YZAsyncImageLoadQueue::loadImageView(view, server.baseUrl() + hostile.path, false, delegate, queue.get());
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    env.app.mainLoop().runUntilIdle();
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->placeholderImage(), YZAsyncImageLoadQueue::placeholderImage());
    EXPECT_EQ(delegate->willLoads, hostile.delivers ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Thumbnails, HostileThumbnailTest,
    ::testing::Values(HostileCase { "HtmlServedAsJpeg", "/hostile/html.jpg", true },
        HostileCase { "TruncatedJpeg", "/hostile/truncated.jpg", true },
        HostileCase { "ZeroByteBody", "/hostile/empty.jpg", false },
        HostileCase { "JpegOf30000By30000", "/hostile/huge.jpg", true },
        HostileCase { "PngBomb", "/hostile/bomb.png", true },
        HostileCase { "ProgressiveJpegRepeatingOneScan", "/hostile/repeated-scan.jpg", true },
        HostileCase { "ProgressiveJpegOf704Scans", "/hostile/many-scans.jpg", true },
        HostileCase { "NotFound", "/hostile/missing.jpg", true }),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A cell with a thumbnail and one with a picture unfit to show, to look at:
// KINORA_SNAPSHOT_DIR=/some/dir.
TEST_F(ThumbnailLoaderTest, Snapshot)
{
    const char* dir = std::getenv("KINORA_SNAPSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "set KINORA_SNAPSHOT_DIR to write the snapshot";
    auto host = std::make_shared<platform::ui::ViewController>();
    env.driver->setRootViewController(host);
    std::vector<std::shared_ptr<ImageView>> views;
    for (int row = 0; row < 2; ++row) {
        auto cell = std::make_shared<View>(Rect { 0, 80.0 + row * 100, 320, 100 });
        cell->setBackgroundColor(Color::rgba(0.96484375, 0.95703125, 0.9453125));
        auto thumbnail = std::make_shared<ImageView>(Rect { 5, 5, 120, 90 });
        auto title = std::make_shared<Label>(Rect { 135, 10, 180, 40 });
        title->setText(row == 0 ? "A thumbnail from the stand-in" : "HTML served as a JPEG");
        title->setNumberOfLines(2);
        cell->addSubview(thumbnail);
        cell->addSubview(title);
        host->view()->addSubview(cell);
        views.push_back(thumbnail);
    }
    YZAsyncImageLoadQueue::loadImageView(views[0], thumbnailUrl(first), queue.get());
    YZAsyncImageLoadQueue::loadImageView(views[1], server.baseUrl() + "/hostile/html.jpg", queue.get());
    ASSERT_TRUE(runUntil([&] { return views[0]->image() && queue->operationCount() == 0; }));
    env.driver->settle();
    ASSERT_TRUE(env.driver->snapshot(std::filesystem::path(dir) / "thumbnail-cells.png").ok());
}

} // namespace

namespace {

// A list whose cells are recycled while every thumbnail answer is held: once the answers
// come, each cell on screen shows its own row's picture, never one of an earlier row.
struct ThumbnailRows : TableViewDataSource {
    std::vector<std::string> urls;
    platform::OperationQueue* queue { nullptr };
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(urls.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Thumbnail");
        cell->textLabel()->setText(std::to_string(path.row));
        YZAsyncImageLoadQueue::loadImageView(thumbnailOf(*cell), urls[static_cast<std::size_t>(path.row)], queue);
        return cell;
    }
    static std::shared_ptr<ImageView> thumbnailOf(const TableViewCell& cell)
    {
        return std::static_pointer_cast<ImageView>(cell.contentView()->viewWithTag(7));
    }
    // A phone-sized list of rows 100 points high, each with a thumbnail.
    static std::shared_ptr<TableView> makeTable()
    {
        auto table = std::make_shared<TableView>(Rect { 0, 0, 320, 440 });
        table->setRowHeight(100);
        table->registerClass([](const std::string& id) {
            auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
            auto thumbnail = std::make_shared<ImageView>(Rect { { 190, 5 }, kCellThumbnail });
            thumbnail->setTag(7);
            cell->contentView()->addSubview(thumbnail);
            return cell;
        }, "Thumbnail");
        return table;
    }
};

TEST_F(ThumbnailLoaderTest, ScrolledListCellsShowOnlyTheirOwnRowsPictures)
{
    auto rows = std::make_shared<ThumbnailRows>();
    rows->queue = queue.get();
    server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (std::size_t i = 0; i < 60; ++i)
            rows->urls.push_back(server.baseUrl() + "/vi/" + catalogue.videos().at(i).id + "/mqdefault.jpg");
    });
    auto table = ThumbnailRows::makeTable();
    env.driver->window().addSubview(table);

    server.holdAnswers("/vi/");
    table->setDataSource(rows);
    table->reloadData();
    env.driver->settle();
    for (double offset : { 2000.0, 4000.0, 4150.0 }) {
        table->setContentOffset({ 0, offset });
        env.driver->settle();
    }
    server.releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    env.app.mainLoop().runUntilIdle();

    const auto cells = table->visibleCells();
    ASSERT_GE(cells.size(), 4u);
    for (const auto& cell : cells) {
        const auto row = table->indexPathForCell(*cell);
        ASSERT_TRUE(row);
        EXPECT_TRUE(samePixels(ThumbnailRows::thumbnailOf(*cell)->image(), expectedPicture(rows->urls[static_cast<std::size_t>(row->row)])))
            << "row " << row->row;
    }
}

} // namespace

namespace {

// A downloaded video's thumbnail is a file; its address is a file URL made from a path that
// may hold spaces, "#" and "%". A file that is not there leaves the placeholder.
TEST_F(ThumbnailLoaderTest, PicturesOfLocalFilesLoadFromTheirFileAddress)
{
    const auto url = thumbnailUrl(first);
    const auto bytes = platform::net::perform(platform::net::HttpRequest::get(url));
    ASSERT_TRUE(bytes.ok());
    const auto folder = env.app.home() / "Thumbs #1 100%";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "picture.jpg", std::ios::binary) << bytes->body;
    const auto expected = expectedPicture(url);

    struct Case {
        const char* name;
        std::string address;
        bool shows;
    };
    const Case cases[] = {
        { "a file", platform::net::fileURLOfPath(folder / "picture.jpg"), true },
        { "a file that is not there", platform::net::fileURLOfPath(folder / "gone.jpg"), false },
    };
    for (const auto& c : cases) {
        auto target = std::make_shared<ImageView>(Rect { {}, kCellThumbnail });
        server.clearRequests();
        YZAsyncImageLoadQueue::loadImageView(target, c.address, queue.get());
        ASSERT_TRUE(runUntil([&] { return !YZAsyncImageLoadQueue::hasPendingLoads(); })) << c.name;
        env.app.mainLoop().runUntilIdle();
        EXPECT_EQ(target->image() != nullptr, c.shows) << c.name;
        if (c.shows) {
            EXPECT_TRUE(samePixels(target->image(), expected)) << c.name;
        }
        EXPECT_TRUE(server.requests().empty()) << c.name;
    }
}

// Scrolling a long list down and back up asks the stand-in for each picture once: the
// second time they come from the HTTP cache.
TEST_F(ThumbnailLoaderTest, ScrollingBackAsksForNoPictureAgain)
{
    auto rows = std::make_shared<ThumbnailRows>();
    rows->queue = queue.get();
    server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (std::size_t i = 0; i < 150 && i < catalogue.videos().size(); ++i)
            rows->urls.push_back(server.baseUrl() + "/vi/" + catalogue.videos()[i].id + "/mqdefault.jpg");
    });
    ASSERT_EQ(rows->urls.size(), 150u);
    auto table = ThumbnailRows::makeTable();
    env.driver->window().addSubview(table);
    table->setDataSource(rows);
    table->reloadData();
    server.clearRequests();

    const double bottom = table->contentSize().height - table->bounds().height();
    for (int pass = 0; pass < 2; ++pass) {
        for (double offset = 0; offset <= bottom; offset += 400) {
            table->setContentOffset({ 0, offset });
            env.driver->settle();
            // Each screenful's pictures arrive before the next scroll, as a reader's would.
            ASSERT_TRUE(runUntil([&] { return !YZAsyncImageLoadQueue::hasPendingLoads(); }));
        }
    }
    std::map<std::string, int> asked;
    for (const auto& request : server.requests())
        ++asked[request.path];
    EXPECT_GE(asked.size(), rows->urls.size() / 2);
    for (const auto& [path, count] : asked)
        EXPECT_EQ(count, 1) << path;
}

} // namespace

// A web page's pictures come through the same queue, decoded at their own size; one that
// fails (not found, not a picture) is never answered and leaves nothing behind once the
// loader is gone.
TEST_F(ThumbnailLoaderTest, WebPagePicturesComeThroughTheQueueAtTheirOwnSize)
{
    auto loader = std::make_shared<YZWebImageLoader>();
    Image::Pointer delivered;
    int answers = 0;
    const std::string url = thumbnailUrl(first);
    loader->loadImage(url, [&](Image::Pointer picture) {
        delivered = std::move(picture);
        ++answers;
    });
    loader->loadImage(server.baseUrl() + "/vi/no-such-video/mqdefault.jpg", [&](Image::Pointer) { ++answers; });
    loader->loadImage(server.baseUrl() + "/feeds/api/standardfeeds/most_popular", [&](Image::Pointer) { ++answers; });
    ASSERT_TRUE(runUntil([&] { return delivered != nullptr; }));
    auto response = platform::net::perform(platform::net::HttpRequest::get(url));
    ASSERT_TRUE(response.ok());
    const auto size = ImageDecoder::probe(std::span(reinterpret_cast<const std::uint8_t*>(response->body.data()), response->body.size()));
    ASSERT_TRUE(size);
    EXPECT_EQ(delivered->pixelWidth(), size->width);
    EXPECT_EQ(delivered->pixelHeight(), size->height);
    EXPECT_EQ(answers, 1);
    loader.reset();
    env.app.mainLoop().runUntilIdle();
    EXPECT_EQ(answers, 1);
}
