#include "cache/KNFolder.h"
#include "tests/cache/KinoraProcess.h"
#include "tests/cache/ServiceDownloadSupport.h"

#include <algorithm>
#include <thread>

namespace kinora::testing {
namespace {

// A download manager in this process, on the manual clock, and orders given by the kinora
// program in another process on the same store, as a user at a second terminal gives
// them. The manager hears of them only through the store.
class OrdersFromAnotherProcessTest : public ServiceDownloadTest {
protected:
    // Runs a command in another process; true when it succeeded.
    bool runElsewhere(std::vector<std::string> arguments)
    {
        KinoraProcess other(m_env.home(), m_server.baseUrl(), std::move(arguments));
        const int status = other.exitStatus();
        EXPECT_EQ(status, 0) << other.err();
        return status == 0;
    }

    // One look at the store for other processes' commits, as a change of its file brings
    // about, and what follows from it in this turn; the manager's own five-second check does
    // not come round.
    void lookAtTheStore()
    {
        ASSERT_TRUE(m_services.stack->managedObjectContext()->mergeChangesFromStore());
        m_env.mainLoop().runUntilIdle();
    }

    std::vector<std::filesystem::path> filesOf(const std::string& videoID, const char* directory) const
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_env.home() / directory / "videos", error)) {
            const auto name = entry.path().filename().string();
            if (name.starts_with(videoID + ".") || name.starts_with(videoID + "_"))
                files.push_back(entry.path());
        }
        return files;
    }

    // A video whose stream arrives slowly enough (minutes) that it cannot finish while a
    // test gives its orders: the orders, not the clock, decide how it ends.
    std::string slowVideo(std::uint64_t size = 4 * 1024 * 1024)
    {
        const auto videoID = findVideo({ 18 }, {}, size);
        m_server.setFault(videoID, sim::FaultMode::throttledTo(16 * 1024));
        return videoID;
    }

    bool waitForBytes(const std::shared_ptr<KNVideo>& video, std::int64_t bytes)
    {
        return waitFor([&] { return video->bytesWrtten() >= bytes; }, std::chrono::seconds(60));
    }
};

struct OrderCase {
    const char* name;
    std::vector<std::string> command; // "ID" stands for the video's ID
    bool videoInAFolder;              // in "Trips" rather than the default folder
    bool removesTheVideo;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class RunningDownloadOrderTest : public OrdersFromAnotherProcessTest, public ::testing::WithParamInterface<OrderCase> { };

// The order reaches the running operation at the store's next look: it stops at once, a
// paused video keeps its bytes, a deleted one leaves no file behind.
TEST_P(RunningDownloadOrderTest, StopsTheRunningOperation)
{
    const OrderCase& c = GetParam();
    const auto videoID = slowVideo();
    startRealManager();
    auto video = m_manager->downloadVideo(FeedVideoFields { videoID, "Slow", "Author", "", 60 }, std::optional<std::string>("360p"));
    ASSERT_TRUE(video);
    if (c.videoInAFolder) {
        m_services.folder->creatFolderNamed("Trips");
        m_services.folder->addVideos({ video }, "Cache", "Trips");
    }
    ASSERT_TRUE(waitForBytes(video, 32 * 1024));
    // The thumbnail is on disk before the order, so its removal can be checked.
    ASSERT_TRUE(waitFor([] { return thumbnailFetchesInFlightForTesting() == 0; }));
    const auto thumbnail = *video->thumbnailPath();

    auto command = c.command;
    std::replace(command.begin(), command.end(), std::string("ID"), videoID);
    ASSERT_TRUE(runElsewhere(command));
    lookAtTheStore();
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); })) << "the download went on";

    EXPECT_TRUE(filesOf(videoID, "Documents").empty()) << "no finished file";
    if (c.removesTheVideo) {
        EXPECT_FALSE(m_services.cache->videoOfID(videoID));
        EXPECT_TRUE(filesOf(videoID, "Caches").empty()) << "no partial file";
        EXPECT_FALSE(std::filesystem::exists(thumbnail)) << "no thumbnail";
    } else {
        EXPECT_EQ(video->state(), 4);
        const auto partial = filesOf(videoID, "Caches");
        ASSERT_EQ(partial.size(), 1u);
        EXPECT_GE(std::filesystem::file_size(partial.front()), 32u * 1024);
        // A paused video is not picked up again by the periodic check.
        m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
        EXPECT_TRUE(m_manager->operations().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, RunningDownloadOrderTest,
    ::testing::Values(OrderCase { "Pause", { "pause", "--", "ID" }, false, false }, OrderCase { "Remove", { "rm", "--", "ID" }, false, true },
        OrderCase { "LibraryDelete", { "library", "delete", "--", "ID" }, false, true },
        OrderCase { "FolderDelete", { "folders", "delete", "Trips" }, true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrdersFromAnotherProcessTest, AResumeStartsTheDownloadAtOnce)
{
    const auto videoID = findVideo({ 18 });
    auto video = m_services.cache->insertVideoOfGDataVideo({ videoID, "Paused", "Author", "", 60 }, std::optional<std::string>("360p"));
    ASSERT_TRUE(video.ok());
    (*video)->setState(4);
    m_services.stack->saveContext();
    startRealManager();
    ASSERT_TRUE(m_manager->operations().empty());

    ASSERT_TRUE(runElsewhere({ "resume", "--", videoID }));
    lookAtTheStore();
    EXPECT_EQ(m_manager->operations().size(), 1u) << "queued without waiting for the periodic check";
    ASSERT_TRUE(waitFor([&] { return (*video)->state() == 2; }, std::chrono::seconds(60)));
    EXPECT_TRUE(readFile(*(*video)->path()) == expectedBytes(videoID, 18));
}

// The download's own saves (downloading, size, finished) must not undo a move made
// meanwhile: the main loop stands still while the other process moves the video, so
// every save of the download after the start comes after the move.
TEST_F(OrdersFromAnotherProcessTest, AMoveDuringADownloadSurvivesItsSaves)
{
    const auto videoID = findVideo({ 18 });
    m_services.folder->creatFolderNamed("Trips");
    startRealManager();
    auto video = m_manager->downloadVideo(FeedVideoFields { videoID, "Moved", "Author", "", 60 }, std::optional<std::string>("360p"));
    ASSERT_TRUE(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    ASSERT_EQ(video->folder()->name(), "Cache");

    ASSERT_TRUE(runElsewhere({ "folders", "move", "--to", "Trips", "--", videoID }));
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(video->folder()->name(), "Trips");

    auto fresh = StoreServices::create(std::make_shared<CoreDataStack>());
    auto stored = fresh.cache->videoOfID(videoID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->state(), 2);
    EXPECT_EQ(stored->folder()->name(), "Trips");
}

// The command line as the downloader, working through a list one at a time, and the
// orders from a second terminal: nothing paused or removed is downloaded, the removed
// video leaves no file, and the command ends by itself saying why.
TEST_F(OrdersFromAnotherProcessTest, ADownloadCommandObeysPausesAndRemovals)
{
    const auto first = slowVideo();
    const auto second = slowVideo();
    const auto third = slowVideo();
    m_services = {}; // the fixture's own connection steps aside; the commands use theirs
    KinoraProcess downloader(m_env.home(), m_server.baseUrl(), { "download", "--max", "1", "--", first, second, third });
    const auto partialOfFirst = [&] {
        auto files = filesOf(first, "Caches");
        std::error_code error;
        return files.empty() ? 0 : std::filesystem::file_size(files.front(), error);
    };
    for (int i = 0; i < 6000 && partialOfFirst() < 16 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(partialOfFirst(), 16u * 1024) << downloader.err();

    EXPECT_TRUE(runElsewhere({ "pause", "--", second }));
    EXPECT_TRUE(runElsewhere({ "rm", "--", third }));
    EXPECT_TRUE(runElsewhere({ "pause", "--", first }));
    EXPECT_EQ(downloader.exitStatus(), 1) << "the command must end once nothing is left to wait for";
    EXPECT_NE(downloader.err().find("paused or removed meanwhile"), std::string::npos) << downloader.err();

    for (const auto& videoID : { first, second, third })
        EXPECT_TRUE(filesOf(videoID, "Documents").empty()) << videoID << " was downloaded";
    EXPECT_TRUE(filesOf(third, "Caches").empty());
    openServices();
    EXPECT_FALSE(m_services.cache->videoOfID(third));
    EXPECT_EQ(m_services.cache->videoOfID(first)->state(), 4);
    EXPECT_EQ(m_services.cache->videoOfID(second)->state(), 4);
    EXPECT_EQ(filesOf(first, "Caches").size(), 1u) << "a paused download keeps its bytes";
}

} // namespace
} // namespace kinora::testing
