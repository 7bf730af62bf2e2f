#include "tests/cache/ServiceDownloadSupport.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include <unistd.h>

namespace kinora::testing {
namespace {

class DownloadOperationTest : public ServiceDownloadTest {
protected:
    // A queued video with what earlier attempts left: its temporary file holding `bytes`
    // and the size learnt from the first answer.
    std::shared_ptr<KNVideo> videoWithPartialFile(const std::string& videoID, const std::string& bytes, std::int64_t size)
    {
        auto video = addVideo(videoID);
        EXPECT_TRUE(video->setTemp("12345").ok());
        video->setSize(size);
        m_services.stack->saveContext();
        writeFile(**video->tempPath(), bytes);
        return video;
    }
};

TEST_F(DownloadOperationTest, DownloadsTheWholeStreamIntoPlace)
{
    const auto videoID = findVideo({ 18 });
    startRealManager();
    auto video = addVideo(videoID); // quality 360p
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }));

    const auto path = *video->path();
    EXPECT_EQ(path, m_env.home() / "Documents" / "videos" / (videoID + ".mp4"));
    EXPECT_TRUE(readFile(path) == expectedBytes(videoID, 18));
    EXPECT_EQ(video->size(), static_cast<std::int64_t>(kStreamSize));
    EXPECT_EQ(video->extension(), "mp4");
    EXPECT_EQ(video->bytesWrtten(), static_cast<std::int64_t>(kStreamSize));
    EXPECT_FALSE(std::filesystem::exists(**video->tempPath()));
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "-" });
    // The video-information request carries the fixed query.
    const auto requests = m_server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/get_video_info");
    EXPECT_EQ(requests.front().query, "&video_id=" + videoID + "&el=v&ps=default&eurl=&gl=US&hl=en");
}

TEST_F(DownloadOperationTest, ChoosesTheQualityWhenTheWantedOneIsMissing)
{
    struct Case {
        std::set<int> with;
        std::set<int> without;
        std::optional<std::string> quality;
        int quickCode;
        std::string expectedQuality;
        int expectedItag;
        std::string extension;
    };
    const Case cases[] = {
        // 720p asked, only 240p and 360p offered: the quick-download quality (360p).
        { { 36, 18 }, { 22, 37 }, "720p", 1, "360p", 18, "mp4" },
        // No quality and quick-download 1080p with 240p, 360p, 720p: the best there is.
        { { 36, 18, 22 }, { 37 }, std::nullopt, 3, "720p", 22, "mp4" },
        // 240p comes as video/3gpp.
        { { 36, 18 }, {}, "240p", 1, "240p", 36, "3gpp" },
    };
    startRealManager();
    for (const auto& c : cases) {
        Preferences::setInteger(c.quickCode, keys::kQuickDownloadQuality);
        const auto videoID = findVideo(c.with, c.without);
        auto video = m_services.cache->insertVideoOfGDataVideo({ videoID, "t", "a", "", 1 }, c.quality);
        ASSERT_TRUE(video.ok());
        m_manager->downloadVideo(*video);
        ASSERT_TRUE(waitFor([&] { return (*video)->state() == 2; })) << c.expectedQuality;
        EXPECT_EQ((*video)->quality(), c.expectedQuality);
        EXPECT_EQ((*video)->extension(), c.extension);
        EXPECT_TRUE(readFile(*(*video)->path()) == expectedBytes(videoID, c.expectedItag)) << c.expectedQuality;
    }
}

TEST_F(DownloadOperationTest, ResumesAfterTheBytesOnDisk)
{
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    auto video = videoWithPartialFile(videoID, expected.substr(0, 1000), static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    EXPECT_EQ(video->bytesWrtten(), 1000); // the manager shows what is on disk at once
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }));
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=1000-" });
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, AWholeFileAnswerReplacesThePartialBytes)
{
    struct Case {
        const char* name;
        std::int64_t size; // what the video knows
        bool serverIgnoresRange;
        const char* expectedRange;
    };
    const Case cases[] = {
        { "size unknown: no range asked", 0, false, "-" },
        { "no length given before", -1, false, "-" },
        { "the server ignores the range", static_cast<std::int64_t>(kStreamSize), true, "bytes=1000-" },
    };
    startRealManager();
    for (const auto& c : cases) {
        m_server.clearRequests();
        const auto videoID = findVideo({ 18 });
        const auto expected = expectedBytes(videoID, 18);
        if (c.serverIgnoresRange)
            m_server.setFault(videoID, sim::FaultMode::ignoringRange());
        auto video = videoWithPartialFile(videoID, expected.substr(0, 1000), c.size);
        m_manager->downloadVideo(video);
        ASSERT_TRUE(waitFor([&] { return video->state() == 2; })) << c.name;
        EXPECT_EQ(streamRanges(), std::vector<std::string> { c.expectedRange }) << c.name;
        EXPECT_TRUE(readFile(*video->path()) == expected) << c.name;
    }
}

TEST_F(DownloadOperationTest, AWholeFileLeftBeforeItsRenameIsFinishedWithoutTransfer)
{
    // The last attempt wrote every byte but died before the rename: the server has
    // nothing left to send (416) and the file is taken as it is.
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    auto video = videoWithPartialFile(videoID, expected, static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }));
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=" + std::to_string(kStreamSize) + "-" });
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, AnUnsatisfiableRangeStartsTheFileOver)
{
    // More bytes on disk than the stream has: they cannot be the stream's.
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    auto video = videoWithPartialFile(videoID, expected + "garbage", static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    ASSERT_TRUE(waitFor([&] { return video->state() == 3; }));
    EXPECT_FALSE(std::filesystem::exists(*video->path()));
    EXPECT_EQ(std::filesystem::file_size(**video->tempPath()), 0u);
    ASSERT_TRUE(finishWithRetries(video));
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, ErrorStatusesFailWithoutWritingAndAreRetried)
{
    startRealManager();
    for (int status : { 404, 500, 403 }) {
        const auto videoID = findVideo({ 18 });
        m_server.setFault(videoID, sim::FaultMode::answering(status));
        auto video = addVideo(videoID);
        m_manager->downloadVideo(video);
        ASSERT_TRUE(waitFor([&] { return video->state() == 3 && !m_manager->operationOfVideo(*video); })) << status;
        EXPECT_FALSE(std::filesystem::exists(*video->path())) << status;
        EXPECT_EQ(std::filesystem::exists(**video->tempPath()) ? std::filesystem::file_size(**video->tempPath()) : 0u, 0u) << status;

        // Still failing at the next check; finished once the fault is lifted.
        m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
        ASSERT_TRUE(waitFor([&] { return video->state() == 3 && !m_manager->operationOfVideo(*video); })) << status;
        m_server.clearFaults();
        ASSERT_TRUE(finishWithRetries(video)) << status;
        EXPECT_TRUE(readFile(*video->path()) == expectedBytes(videoID, 18)) << status;
    }
}

TEST_F(DownloadOperationTest, UnresolvableVideosFailAndAreRetried)
{
    std::string failing;
    m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& video : catalogue.videos()) {
            if (video.playability == sim::Playability::UnsupportedOnly) {
                failing = video.id;
                return;
            }
        }
    });
    startRealManager();
    auto video = addVideo(failing);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 3 && !m_manager->operationOfVideo(*video); }));
    EXPECT_TRUE(streamRanges().empty());
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    EXPECT_TRUE(m_manager->operationOfVideo(*video));
}

TEST_F(DownloadOperationTest, SurvivesAConnectionThatDropsEveryFewMegabytes)
{
    const std::uint64_t size = 9 * 1024 * 1024 + 77;
    const auto videoID = findVideo({ 18 }, {}, size);
    m_server.setFault(videoID, sim::FaultMode::closingAfter(2 * 1024 * 1024));
    startRealManager();
    auto video = addVideo(videoID);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(finishWithRetries(video));
    EXPECT_TRUE(readFile(*video->path()) == expectedBytes(videoID, 18, size));
    const auto ranges = streamRanges();
    ASSERT_EQ(ranges.size(), 5u);
    EXPECT_EQ(ranges[0], "-");
    EXPECT_EQ(ranges[1], "bytes=2097152-");
    EXPECT_EQ(ranges[4], "bytes=8388608-");
}

TEST_F(DownloadOperationTest, AFullDiskFailsTheDownload)
{
    const auto videoID = findVideo({ 18 });
    startRealManager();
    auto video = addVideo(videoID);
    ASSERT_TRUE(video->setTemp("777").ok());
    std::filesystem::create_directories((*video->tempPath())->parent_path());
    // Every write to the temporary file fails as on a full disk.
    ASSERT_EQ(::symlink("/dev/full", (*video->tempPath())->c_str()), 0);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 3 && !m_manager->operationOfVideo(*video); }));
    EXPECT_FALSE(std::filesystem::exists(*video->path()));
    std::filesystem::remove(**video->tempPath());
    ASSERT_TRUE(finishWithRetries(video));
}

TEST_F(DownloadOperationTest, PausingStopsAtTheNextBlockAndResumingAsksForTheRest)
{
    const std::uint64_t size = 4 * 1024 * 1024;
    const auto videoID = findVideo({ 18 }, {}, size);
    m_server.setFault(videoID, sim::FaultMode::throttledTo(2 * 1024 * 1024).forRequests(1));
    startRealManager();
    auto video = addVideo(videoID);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->bytesWrtten() > 300 * 1024; }));
    m_manager->pauseCache(video);
    ASSERT_TRUE(waitFor([&] { return !m_manager->operationOfVideo(*video); }));
    EXPECT_EQ(video->state(), 4);
    const auto kept = std::filesystem::file_size(**video->tempPath());
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, size);

    m_manager->resumeCache(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }));
    EXPECT_EQ(streamRanges().back(), "bytes=" + std::to_string(kept) + "-");
    EXPECT_TRUE(readFile(*video->path()) == expectedBytes(videoID, 18, size));
}

TEST_F(DownloadOperationTest, WifiLostWhileWifiOnlyPutsDownloadsBackAndTheyResume)
{
    Preferences::setBool(true, keys::kCacheInWiFiOnly);
    const std::uint64_t size = 4 * 1024 * 1024;
    std::vector<std::string> ids { findVideo({ 18 }, {}, size), findVideo({ 18 }, {}, size) };
    for (const auto& id : ids)
        m_server.setFault(id, sim::FaultMode::throttledTo(2 * 1024 * 1024).forRequests(1));
    startRealManager();
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& id : ids) {
        videos.push_back(addVideo(id));
        m_manager->downloadVideo(videos.back());
    }
    ASSERT_TRUE(waitFor([&] { return videos[0]->bytesWrtten() > 100 * 1024 && videos[1]->bytesWrtten() > 100 * 1024; }));

    m_wifi->setReachableForTesting(false);
    EXPECT_EQ(videos[0]->state(), 0);
    EXPECT_EQ(videos[1]->state(), 0);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    const auto requestsWhileStopped = streamRanges().size();
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    EXPECT_EQ(streamRanges().size(), requestsWhileStopped); // queued, not running

    m_wifi->setReachableForTesting(true);
    ASSERT_TRUE(waitFor([&] { return videos[0]->state() == 2 && videos[1]->state() == 2; }));
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(readFile(*videos[i]->path()) == expectedBytes(ids[i], 18, size));
    std::size_t ranged = 0;
    for (const auto& range : streamRanges())
        ranged += range != "-";
    EXPECT_EQ(ranged, 2u);
}

TEST_F(DownloadOperationTest, LoweringTheWidthFromThreeToOneKeepsTheNewestRunning)
{
    const std::uint64_t size = 3 * 1024 * 1024;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(findVideo({ 18 }, {}, size));
        m_server.setFault(ids.back(), sim::FaultMode::throttledTo(1024 * 1024).forRequests(1));
    }
    startRealManager();
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& id : ids) {
        videos.push_back(addVideo(id));
        m_manager->downloadVideo(videos.back());
    }
    ASSERT_TRUE(waitFor([&] { return std::all_of(videos.begin(), videos.end(), [](const auto& v) { return v->state() == 1 && v->bytesWrtten() > 0; }); }));

    Preferences::setInteger(1, keys::kMaxDownload);
    platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification);
    EXPECT_EQ(videos[0]->state(), 0);
    EXPECT_EQ(videos[1]->state(), 0);
    EXPECT_EQ(videos[2]->state(), 1);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().size() == 1; }));

    // Queued again by the check, they run one at a time to the end.
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    ASSERT_TRUE(waitFor([&] {
        int running = 0;
        for (const auto& v : videos)
            running += v->state() == 1;
        EXPECT_LE(running, 1);
        return std::all_of(videos.begin(), videos.end(), [](const auto& v) { return v->state() == 2; });
    }, std::chrono::seconds(60)));
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(readFile(*videos[i]->path()) == expectedBytes(ids[i], 18, size));
}

TEST(DownloadOperationContentTypes, OnlyTheTableGivesExtensions)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "video/mp4", "mp4" }, { "video/3gp", "3gp" }, { "video/3gpp", "3gpp" }, { "video/mov", "mov" },
        { "video/m4v", "m4v" }, { "video/mpeg", "mpeg" }, { "video/webm", std::nullopt }, { "text/html", std::nullopt },
        { "video/../../x", std::nullopt }, { "", std::nullopt }, { "VIDEO/MP4", std::nullopt },
    };
    for (const auto& [type, extension] : cases)
        EXPECT_EQ(YCVideoDownloadOperation::extensionForContentType(type), extension) << type;
}

} // namespace
} // namespace kinora::testing
