/*
 * Drives the real download manager against the simulated video service and checks what each
 * download leaves behind: the finished file under Documents/videos, the temporary file, the
 * video's state, size, extension and error text, and the range each stream request asked for,
 * recorded as "-" when none was asked. Each test picks a catalogue video by the stream codes it
 * offers, may arm a server fault for it, queues the video (fresh or with a partial file already on
 * disk), then waits on its state. Retries are triggered by advancing the test clock by the
 * service's check interval. A parameterised suite maps each way of failing to the start of the
 * reason left on the video, and a last test checks the content-type table on its own.
 */
#include "tests/cache/ServiceDownloadSupport.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

#include "core/VideoID.h"

#include <unistd.h>

namespace kinora::testing {
namespace {

// Adds to the shared service fixture a helper that seeds a download as an interrupted earlier
// attempt would have left it.
class DownloadOperationTest : public ServiceDownloadTest {
protected:
    // A queued video with what earlier attempts left: its temporary file holding `bytes`
    // and the size learnt from the first answer.
    std::shared_ptr<KNVideo> videoWithPartialFile(const std::string& videoID, const std::string& bytes, std::int64_t size)
    {
        auto video = addVideo(videoID);
        // tempPath() is dereferenced below, so the temporary token is set first to give the video
        // a temporary file name.
        EXPECT_TRUE(video->setTemp("12345").ok());
        // Callers also pass 0 or -1 here, the cases in which the manager has no known length to
        // resume against.
        video->setSize(size);
        // Saved before the manager starts, because the manager picks up queued videos from the
        // store on start and resumes them without a downloadVideo call.
        m_services.stack->saveContext();
        writeFile(**video->tempPath(), bytes);
        return video;
    }
};

TEST_F(DownloadOperationTest, DownloadsTheWholeStreamIntoPlace)
{
    // Stream 18 is the one the quality test below expects as 360p mp4.
    const auto videoID = findVideo({ 18 });
    startRealManager();
    auto video = addVideo(videoID); // quality 360p
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));

    const auto path = *video->path();
    // The final name is the video ID plus the extension taken from the stream's content type.
    EXPECT_EQ(path, m_env.home() / "Documents" / "videos" / (videoID + ".mp4"));
    EXPECT_TRUE(readFile(path) == expectedBytes(videoID, 18));
    EXPECT_EQ(video->size(), static_cast<std::int64_t>(kStreamSize));
    EXPECT_EQ(video->extension(), "mp4");
    EXPECT_EQ(video->bytesWrtten(), static_cast<std::int64_t>(kStreamSize));
    // Once the file is in place the temporary file no longer exists.
    EXPECT_FALSE(std::filesystem::exists(**video->tempPath()));
    // A fresh download asks for no range, so exactly one request recorded as "-".
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "-" });
    // The video-information request carries the fixed query.
    const auto requests = m_server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/get_video_info");
    // The query is compared whole, so any added or reordered parameter fails the test.
    EXPECT_EQ(requests.front().query, "&video_id=" + videoID + "&el=v&ps=default&eurl=&gl=US&hl=en");
}

TEST_F(DownloadOperationTest, ChoosesTheQualityWhenTheWantedOneIsMissing)
{
    struct Case {
        // Stream codes the chosen video must offer, and must not offer.
        std::set<int> with;
        std::set<int> without;
        // Quality stored on the video; nullopt means none was asked for.
        std::optional<std::string> quality;
        // Quick-download preference value; per the case comments, 1 stands for 360p and 3 for
        // 1080p.
        int quickCode;
        std::string expectedQuality;
        // Stream code whose bytes the finished file must hold.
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
        // Set before the video is inserted, since the quality falls back on this preference when
        // the wanted one is missing or none is given.
        Preferences::setInteger(c.quickCode, keys::kQuickDownloadQuality);
        const auto videoID = findVideo(c.with, c.without);
        // Inserted through the cache service rather than addVideo so that the case's quality, or
        // the lack of one, is stored with the video.
        auto video = m_services.cache->insertVideoOfGDataVideo({ videoID, "t", "a", "", 1 }, c.quality);
        ASSERT_TRUE(video.ok());
        m_manager->downloadVideo(*video);
        ASSERT_TRUE(waitFor([&] { return (*video)->state() == KNVideoState::Finished; })) << c.expectedQuality;
        EXPECT_EQ((*video)->quality(), c.expectedQuality);
        EXPECT_EQ((*video)->extension(), c.extension);
        EXPECT_TRUE(readFile(*(*video)->path()) == expectedBytes(videoID, c.expectedItag)) << c.expectedQuality;
    }
}

TEST_F(DownloadOperationTest, ResumesAfterTheBytesOnDisk)
{
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    // The first 1000 bytes of the real stream sit on disk and the full size is known before the
    // manager exists.
    auto video = videoWithPartialFile(videoID, expected.substr(0, 1000), static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    EXPECT_EQ(video->bytesWrtten(), 1000); // the manager shows what is on disk at once
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));
    // A single request starting at byte 1000 shows the manager resumed instead of starting over.
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=1000-" });
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, AWholeFileAnswerReplacesThePartialBytes)
{
    struct Case {
        const char* name;
        std::int64_t size; // what the video knows
        // When true, the server sends the whole stream even though a range was asked.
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
        // Requests are cleared for each case so streamRanges shows only that case's request.
        m_server.clearRequests();
        const auto videoID = findVideo({ 18 });
        const auto expected = expectedBytes(videoID, 18);
        if (c.serverIgnoresRange)
            m_server.setFault(videoID, sim::FaultMode::ignoringRange());
        // In every case 1000 bytes are already on disk; the finished file must still equal the
        // stream, so a whole-file answer has to replace them rather than be appended after them.
        auto video = videoWithPartialFile(videoID, expected.substr(0, 1000), c.size);
        m_manager->downloadVideo(video);
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; })) << c.name;
        // With size 0 or -1 no range is asked at all; with the size known a range is asked and the
        // whole-file reply is still accepted.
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
    // Every byte of the stream is already on disk, so the resume asks for bytes=kStreamSize-,
    // which starts past the last byte.
    auto video = videoWithPartialFile(videoID, expected, static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=" + std::to_string(kStreamSize) + "-" });
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, AnUnsatisfiableRangeStartsTheFileOver)
{
    // More bytes on disk than the stream has: they cannot be the stream's.
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    // The temporary file holds the whole stream plus seven more bytes, so a resume from its length
    // lies beyond the stream's end.
    auto video = videoWithPartialFile(videoID, expected + "garbage", static_cast<std::int64_t>(kStreamSize));
    startRealManager();
    // The first attempt fails rather than finishing, but it empties the temporary file so the next
    // attempt starts from byte 0.
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed; }));
    EXPECT_FALSE(std::filesystem::exists(*video->path()));
    EXPECT_EQ(std::filesystem::file_size(**video->tempPath()), 0u);
    // The retry then downloads the whole stream into the emptied file.
    ASSERT_TRUE(finishWithRetries(video));
    EXPECT_TRUE(readFile(*video->path()) == expected);
}

TEST_F(DownloadOperationTest, ErrorStatusesFailWithoutWritingAndAreRetried)
{
    startRealManager();
    for (int status : { 404, 500, 403 }) {
        const auto videoID = findVideo({ 18 });
        // Every stream request for this video is answered with this status until clearFaults.
        m_server.setFault(videoID, sim::FaultMode::answering(status));
        auto video = addVideo(videoID);
        m_manager->downloadVideo(video);
        // Also waiting for the operation to be gone makes sure the failed attempt has ended before
        // the files are checked.
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); })) << status;
        EXPECT_FALSE(std::filesystem::exists(*video->path())) << status;
        // The temporary file may not exist at all; either way none of the error answer's body was
        // written to it.
        EXPECT_EQ(std::filesystem::exists(**video->tempPath()) ? std::filesystem::file_size(**video->tempPath()) : 0u, 0u) << status;

        // Still failing at the next check; finished once the fault is lifted.
        m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
        ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); })) << status;
        m_server.clearFaults();
        ASSERT_TRUE(finishWithRetries(video)) << status;
        EXPECT_TRUE(readFile(*video->path()) == expectedBytes(videoID, 18)) << status;
    }
}

TEST_F(DownloadOperationTest, UnresolvableVideosFailAndAreRetried)
{
    std::string failing;
    // Takes the first catalogue video whose streams are all ones the player cannot use.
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
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); }));
    // Such a video fails while its streams are resolved, before any stream request is made.
    EXPECT_TRUE(streamRanges().empty());
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    // After the check interval the failed video has a running operation again, which is how a
    // retry shows here.
    EXPECT_TRUE(m_manager->operationOfVideo(*video));
}

// Each way a download can fail says why in the user's terms, with the service's own words
// where it gave any, and the reason stays with the failed video.
struct FailureCase {
    // Which setup the test performs to make the download fail.
    enum class Kind { Unknown, Blocked, UnknownFormatsOnly, MapLast, MediaHostRefuses, ServiceDown };
    const char* name;
    Kind kind;
    // Prefix the video's download error must start with; only the start is compared because the
    // rest may carry the service's own text.
    const char* errorStart;
};

// Printed by name, so a failing case names itself.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DownloadFailureReasonTest : public DownloadOperationTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Returns the ID of the first catalogue video with this playability that is not a movie, or an
    // empty string when there is none.
    std::string videoOfKind(sim::Playability playability)
    {
        std::string found;
        m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                if (video.playability == playability && !video.isMovie() && found.empty())
                    found = video.id;
            }
        });
        return found;
    }
};

TEST_P(DownloadFailureReasonTest, TheVideoSaysWhyItFailed)
{
    using Kind = FailureCase::Kind;
    const auto& c = GetParam();
    std::string videoID;
    switch (c.kind) {
    // An ID the expected error reports as not existing.
    case Kind::Unknown: videoID = "AAAAAAAAAAA"; break;
    case Kind::Blocked: videoID = videoOfKind(sim::Playability::Fails); break;
    case Kind::UnknownFormatsOnly: videoID = videoOfKind(sim::Playability::UnsupportedOnly); break;
    case Kind::MapLast: videoID = videoOfKind(sim::Playability::MapLast); break;
    case Kind::MediaHostRefuses:
        videoID = findVideo({ 18 });
        m_server.setFault(videoID, sim::FaultMode::answering(403));
        break;
    case Kind::ServiceDown:
        videoID = findVideo({ 18 });
        // With the server stopped even the video-information request cannot be made.
        m_server.stop();
        break;
    }
    // Fails early if the catalogue holds no video of the needed kind.
    ASSERT_FALSE(videoID.empty());
    startRealManager();
    auto video = addVideo(videoID);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); }));
    const auto error = video->downloadError().value_or("");
    // rfind(prefix, 0) returns 0 only when the error starts with the prefix; a missing error
    // becomes "" and fails.
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
}

// The lambda gives each case its name as the test name.
INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureReasonTest,
    ::testing::Values(
        FailureCase { "UnknownVideo", FailureCase::Kind::Unknown, "The service refuses the video: This video does not exist." },
        FailureCase { "BlockedVideo", FailureCase::Kind::Blocked, "The service refuses the video: This video contains content that its owner has blocked" },
        FailureCase { "OnlyFormatsThePlayerCannotUse", FailureCase::Kind::UnknownFormatsOnly, "The service offers the video in no format the player can use (formats " },
        FailureCase { "StreamMapLast", FailureCase::Kind::MapLast, "The service's list of the video's streams could not be read." },
        FailureCase { "MediaHostRefuses", FailureCase::Kind::MediaHostRefuses, "The media host refused the video with status 403 (Forbidden): Fault 403." },
        FailureCase { "ServiceDown", FailureCase::Kind::ServiceDown, "Cannot reach the service: " }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A temporary-file token an older store wrote with a minus sign is refused as a file-name
// part: the download gets a new token, keeps the bytes the old file held and finishes.
TEST_F(DownloadOperationTest, ARefusedTemporaryTokenIsReplacedAndItsBytesKept)
{
    const auto videoID = findVideo({ 18 });
    const auto expected = expectedBytes(videoID, 18);
    auto video = addVideo(videoID);
    // The size is known so the old file's bytes can be resumed from.
    video->setSize(static_cast<std::int64_t>(kStreamSize));
    // Set as an older store left it, past the accessor's check.
    ASSERT_TRUE(video->setValue(KNVideo::Temp, platform::Value("-12345")).ok());
    m_services.stack->saveContext();
    // The old temporary file carries the name the refused token gives: videoID, underscore, token,
    // .mp4 under Caches/videos.
    writeFile(m_env.home() / "Caches" / "videos" / (videoID + "_-12345.mp4"), expected.substr(0, 1000));

    startRealManager();
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));
    // The replacement token must pass the file-name check the old one failed.
    EXPECT_TRUE(video->temp() && isSafeFileNamePart(*video->temp())) << video->temp().value_or("none");
    // The 1000 bytes taken over from the old file are resumed from, not fetched again.
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=1000-" });
    EXPECT_TRUE(readFile(*video->path()) == expected);
    // The file under the refused name is gone once its bytes have been taken over.
    EXPECT_FALSE(std::filesystem::exists(m_env.home() / "Caches" / "videos" / (videoID + "_-12345.mp4")));
}

TEST_F(DownloadOperationTest, SurvivesAConnectionThatDropsEveryFewMegabytes)
{
    // Nine MiB plus 77 bytes with a drop every 2 MiB: requests start at 0, 2, 4, 6 and 8 MiB, five
    // in all, the last carrying 1 MiB plus 77 bytes.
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
    // 2097152 is 2 MiB and 8388608 is 8 MiB, where the fifth request starts.
    EXPECT_EQ(ranges[1], "bytes=2097152-");
    EXPECT_EQ(ranges[4], "bytes=8388608-");
}

TEST_F(DownloadOperationTest, AFullDiskFailsTheDownload)
{
    const auto videoID = findVideo({ 18 });
    startRealManager();
    auto video = addVideo(videoID);
    // A fixed token so the temporary path is known before the download starts.
    ASSERT_TRUE(video->setTemp("777").ok());
    // The cache directory may not exist yet, and the link is created inside it.
    std::filesystem::create_directories((*video->tempPath())->parent_path());
    // Every write to the temporary file fails as on a full disk.
    ASSERT_EQ(::symlink("/dev/full", (*video->tempPath())->c_str()), 0);
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Failed && !m_manager->operationOfVideo(*video); }));
    EXPECT_FALSE(std::filesystem::exists(*video->path()));
    // Removing the link lets the retry write to a real temporary file.
    std::filesystem::remove(**video->tempPath());
    ASSERT_TRUE(finishWithRetries(video));
}

TEST_F(DownloadOperationTest, PausingStopsTheTransferAndResumingAsksForTheRest)
{
    const std::uint64_t size = 4 * 1024 * 1024;
    // The first request stalls at exactly 300 KiB, so the pause lands at a known offset.
    const std::uint64_t held = 300 * 1024;
    const auto videoID = findVideo({ 18 }, {}, size);
    // The first request stops sending after 300 KiB until the test releases it.
    m_server.setFault(videoID, sim::FaultMode::holdingAfter(held).forRequests(1));
    startRealManager();
    auto video = addVideo(videoID);
    m_manager->downloadVideo(video);
    // Waits until the held bytes are written, so the pause comes in the middle of the transfer.
    ASSERT_TRUE(waitFor([&] { return video->bytesWrtten() == static_cast<std::int64_t>(held); }));
    m_manager->pauseCache(video);
    ASSERT_TRUE(waitFor([&] { return !m_manager->operationOfVideo(*video); }));
    EXPECT_EQ(video->state(), KNVideoState::Paused);
    // The bytes kept on disk at the pause decide where the resumed request starts.
    const auto kept = std::filesystem::file_size(**video->tempPath());
    EXPECT_EQ(kept, held);
    // The fault held only the first request, so the resumed request is not held.
    m_server.releaseHeld(videoID);

    m_manager->resumeCache(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Finished; }));
    EXPECT_EQ(streamRanges().back(), "bytes=" + std::to_string(kept) + "-");
    EXPECT_TRUE(readFile(*video->path()) == expectedBytes(videoID, 18, size));
}

TEST_F(DownloadOperationTest, WifiLostWhileWifiOnlyPutsDownloadsBackAndTheyResume)
{
    Preferences::setBool(true, keys::kCacheInWiFiOnly);
    const std::uint64_t size = 4 * 1024 * 1024;
    const std::int64_t held = 100 * 1024;
    std::vector<std::string> ids { findVideo({ 18 }, {}, size), findVideo({ 18 }, {}, size) };
    for (const auto& id : ids)
        m_server.setFault(id, sim::FaultMode::holdingAfter(held).forRequests(1));
    startRealManager();
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& id : ids) {
        videos.push_back(addVideo(id));
        m_manager->downloadVideo(videos.back());
    }
    ASSERT_TRUE(waitFor([&] { return videos[0]->bytesWrtten() == held && videos[1]->bytesWrtten() == held; }));

    m_wifi->setReachableForTesting(false);
    // Losing reachability puts each running download back to Queued at once, rather than Failed or
    // Paused.
    EXPECT_EQ(videos[0]->state(), KNVideoState::Queued);
    EXPECT_EQ(videos[1]->state(), KNVideoState::Queued);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    const auto requestsWhileStopped = streamRanges().size();
    // A check while Wi-Fi is still down must start nothing, so the request count stays the same.
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    EXPECT_EQ(streamRanges().size(), requestsWhileStopped); // queued, not running

    m_server.releaseAllHeld();
    m_wifi->setReachableForTesting(true);
    ASSERT_TRUE(waitFor([&] { return videos[0]->state() == KNVideoState::Finished && videos[1]->state() == KNVideoState::Finished; }));
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(readFile(*videos[i]->path()) == expectedBytes(ids[i], 18, size));
    // Each video's resumed request asks for a range and the first requests asked none, so exactly
    // two ranged requests appear.
    std::size_t ranged = 0;
    for (const auto& range : streamRanges())
        ranged += range != "-";
    EXPECT_EQ(ranged, 2u);
}

TEST_F(DownloadOperationTest, LoweringTheWidthFromThreeToOneKeepsTheNewestRunning)
{
    const std::uint64_t size = 3 * 1024 * 1024;
    const std::int64_t held = 64 * 1024;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(findVideo({ 18 }, {}, size));
        m_server.setFault(ids.back(), sim::FaultMode::holdingAfter(held).forRequests(1));
    }
    startRealManager();
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& id : ids) {
        videos.push_back(addVideo(id));
        m_manager->downloadVideo(videos.back());
    }
    // All three run at once and are held at 64 KiB each.
    ASSERT_TRUE(waitFor([&] { return std::all_of(videos.begin(), videos.end(), [&](const auto& v) { return v->state() == KNVideoState::Downloading && v->bytesWrtten() == held; }); }));

    Preferences::setInteger(1, keys::kMaxDownload);
    // The manager acts on the notification, so the preference is written before it is posted.
    platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification);
    // The earlier two go back to Queued and the last one added keeps running.
    EXPECT_EQ(videos[0]->state(), KNVideoState::Queued);
    EXPECT_EQ(videos[1]->state(), KNVideoState::Queued);
    EXPECT_EQ(videos[2]->state(), KNVideoState::Downloading);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().size() == 1; }));
    m_server.releaseAllHeld();

    // Queued again by the check, they run one at a time to the end.
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    ASSERT_TRUE(waitFor([&] {
        int running = 0;
        for (const auto& v : videos)
            running += v->state() == KNVideoState::Downloading;
        // The limit of one is checked on every poll, not only at the end.
        EXPECT_LE(running, 1);
        return std::all_of(videos.begin(), videos.end(), [](const auto& v) { return v->state() == KNVideoState::Finished; });
    }, std::chrono::seconds(60)));
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(readFile(*videos[i]->path()) == expectedBytes(ids[i], 18, size));
}

// Extensions come from an exact, case-sensitive table of content types; any other type, including
// path-like or empty ones, gives none.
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
