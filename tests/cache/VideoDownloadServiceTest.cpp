/*
 * Tests how the download manager turns stored videos into operations and keeps each video's state
 * in step with them. As these tests use them, states are 0 queued, 1 running, 2 finished, 3 failed
 * and 4 paused. The fixture's fake operations are ended by hand with end(). A test clock is
 * advanced to fire the periodic check that queues failed and unqueued videos again. The tests
 * cover start-up repair, pause and resume races, the concurrency limit and wifi-only mode,
 * deletion, the badge count, the destination folder and the preference accessors.
 */
#include "app/PreferenceKeys.h"
#include "app/Preferences.h"
#include "cache/KNFolder.h"
#include "tests/cache/DownloadTestSupport.h"

#include <fstream>

namespace kinora::testing {
namespace {

class VideoDownloadServiceTest : public DownloadManagerTest { };

// Counts as running only once started and still executing; a null pointer or an operation the
// queue has not yet picked up does not.
bool running(const std::shared_ptr<FakeOperation>& operation) { return operation && operation->hasStarted() && operation->isExecuting(); }

TEST_F(VideoDownloadServiceTest, StartUpRepairsTheStoreAndResumesWhatWasLeft)
{
    // The second argument is the stored state: one video per state, with two finished ones to
    // compare a missing file with a present one.
    addVideo(id(0), 0);
    addVideo(id(1), 1);
    addVideo(id(2), 2); // finished, file missing
    addVideo(id(3), 2); // finished, file present
    addVideo(id(4), 3);
    addVideo(id(5), 4);
    auto missing = m_services.cache->videoOfID(id(2));
    // Size and the cached-thumbnail flag are set so the repair can be seen clearing them.
    missing->setSize(1234);
    missing->setThumbnailCached(true);
    m_services.stack->saveContext();
    std::filesystem::create_directories(m_env.home() / "Documents" / "videos");
    // Only id(3) gets its media file, so id(2) is the one finished video without a file.
    std::ofstream(m_env.home() / "Documents" / "videos" / (id(3) + ".mp4")) << "x";

    startManager();
    EXPECT_TRUE(std::filesystem::is_directory(m_env.home() / "Caches" / "videos"));
    EXPECT_EQ(missing->state(), 0);
    EXPECT_EQ(missing->size(), 0);
    EXPECT_FALSE(missing->thumbnailCached());
    EXPECT_EQ(stateOf(id(3)), 2);
    EXPECT_EQ(stateOf(id(5)), 4); // paused stays paused

    std::set<std::string> queued;
    for (const auto& operation : m_manager->operations())
        queued.insert(operation->video()->videoID());
    // After start-up the queued, running and failed videos are queued, plus the repaired id(2);
    // finished id(3) and paused id(5) get no operation.
    EXPECT_EQ(queued, (std::set<std::string> { id(0), id(1), id(2), id(4) }));
    EXPECT_EQ(m_manager->queue().maxConcurrentOperationCount(), 3); // the default, stored
    EXPECT_EQ(Preferences::integerForKey(keys::kMaxDownload), 3);
}

TEST_F(VideoDownloadServiceTest, QueuingAnnouncesTheVideoAndIgnoresVideosAlreadyThere)
{
    startManager();
    std::vector<std::string> announced;
    // Records the id of each announced video; "?" marks a notification the manager cannot map to a
    // video.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDownloadFinishedNotification, [&](const platform::Notification& n) {
        auto video = m_manager->videoOfNotification(n);
        announced.push_back(video ? video->videoID() : "?");
    });
    // The optional quality is stored on the new video, which starts at 0 and is announced once
    // before downloadVideo returns.
    auto video = m_manager->downloadVideo(FeedVideoFields { id(1), "One", "A", "", 10 }, std::optional<std::string>("720p"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->quality(), "720p");
    EXPECT_EQ(video->state(), 0);
    EXPECT_EQ(announced, std::vector<std::string> { id(1) });

    // Already in the store, in any state: nothing changes.
    fakeOf(id(1))->end(FakeOperation::Ending::Finish);
    ASSERT_TRUE(waitFor([&] { return video->state() == 2; }));
    EXPECT_FALSE(m_manager->downloadVideo(FeedVideoFields { id(1), "One", "A", "", 10 }, std::nullopt));
    EXPECT_EQ(video->state(), 2);
    EXPECT_EQ(announced.size(), 1u);
    // An invalid ID is refused by the store.
    EXPECT_FALSE(m_manager->downloadVideo(FeedVideoFields { "../../etc/pw", "x", "", "", 0 }, std::nullopt));
}

TEST_F(VideoDownloadServiceTest, ReportsDriveTheState)
{
    startManager();
    auto video = addVideo(id(1));
    // The fake's reports drive the state: its start moves the video to 1, a failed end moves it to
    // 3, and the ended operation then leaves the manager's list.
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    fakeOf(id(1))->end(FakeOperation::Ending::Fail);
    ASSERT_TRUE(waitFor([&] { return video->state() == 3; }));
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
}

TEST_F(VideoDownloadServiceTest, TheCheckRetriesAFailedDownloadWithinFiveSeconds)
{
    startManager();
    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return running(fakeOf(id(1))); }));
    auto first = fakeOf(id(1));
    first->end(FakeOperation::Ending::Fail);
    ASSERT_TRUE(waitFor([&] { return video->state() == 3 && m_manager->operations().empty(); }));

    // 4900 ms is just short of the five seconds the test name gives, so the failed operation is
    // still the recorded one; the next 100 ms crosses the line.
    m_env.clock().advance(std::chrono::milliseconds(4900));
    EXPECT_EQ(fakeOf(id(1)), first);
    EXPECT_EQ(video->state(), 3);
    m_env.clock().advance(std::chrono::milliseconds(100));
    EXPECT_NE(fakeOf(id(1)), first);
    // Queued (0), or already started (1): the new operation's start report races the advance.
    EXPECT_NE(video->state(), 3);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));

    // And again, as long as it fails.
    auto second = fakeOf(id(1));
    second->end(FakeOperation::Ending::Fail);
    ASSERT_TRUE(waitFor([&] { return video->state() == 3 && m_manager->operations().empty(); }));
    // One more full kCheckInterval retries the second failure too, so retries repeat while the
    // download keeps failing.
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    EXPECT_NE(fakeOf(id(1)), second);
}

TEST_F(VideoDownloadServiceTest, TheCheckLeavesPausedAndFinishedVideosAlone)
{
    startManager();
    auto paused = addVideo(id(1), 4);
    auto finished = addVideo(id(2), 2);
    auto queued = addVideo(id(3), 0); // inserted behind the manager's back
    // One check pass gives the state-0 video an operation but skips the paused and finished ones.
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    EXPECT_FALSE(fakeOf(id(1)));
    EXPECT_FALSE(fakeOf(id(2)));
    EXPECT_TRUE(fakeOf(id(3)));
}

TEST_F(VideoDownloadServiceTest, PauseAndResume)
{
    // A limit of one lets id(1) run while id(2) waits queued, which the first half of the test
    // needs.
    Preferences::setInteger(1, keys::kMaxDownload);
    startManager();
    auto first = addVideo(id(1));
    auto second = addVideo(id(2));
    m_manager->downloadVideo(first);
    m_manager->downloadVideo(second);
    ASSERT_TRUE(waitFor([&] { return running(fakeOf(id(1))); }));

    // Paused before it started: no operation stands for it any more, and resuming
    // starts a new one at once.
    auto waiting = fakeOf(id(2));
    m_manager->pauseCache(second);
    EXPECT_EQ(second->state(), 4);
    // shouldCancel shows the cancel reached the waiting operation itself, not only the video's
    // state.
    EXPECT_TRUE(waiting->shouldCancel());
    EXPECT_FALSE(m_manager->operationOfVideo(*second));
    m_manager->resumeCache(second);
    EXPECT_EQ(second->state(), 0);
    EXPECT_NE(fakeOf(id(2)), waiting);

    // Paused while running: the operation stops; a resume while it is still on its way
    // out does nothing.
    auto runningOperation = fakeOf(id(1));
    m_manager->pauseCache(first);
    EXPECT_EQ(first->state(), 4);
    m_manager->resumeCache(first);
    EXPECT_EQ(first->state(), 4);
    EXPECT_EQ(fakeOf(id(1)), runningOperation);
    // Only once the cancelled operation has left the manager can a resume change the state, as the
    // last step checks.
    ASSERT_TRUE(waitFor([&] { return !m_manager->operationOfVideo(*first); }));
    EXPECT_EQ(first->state(), 4);
    // The second video now has the place.
    ASSERT_TRUE(waitFor([&] { return second->state() == 1; }));
    m_manager->resumeCache(first);
    EXPECT_EQ(first->state(), 0);
}

TEST_F(VideoDownloadServiceTest, AStartReportArrivingAfterAPauseDoesNotUndoIt)
{
    startManager();
    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    // Pause once the operation runs but before the main run loop has seen its start
    // report: the worker is waited for without running the loop.
    auto operation = fakeOf(id(1));
    // Bounded at 30000 sleeps of 1 ms, about 30 seconds; the assert below fails if the worker
    // never starts.
    for (int i = 0; i < 30000 && !operation->hasStarted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(operation->hasStarted());
    m_manager->pauseCache(video);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    // The late start report must not move the state from 4 back to 1.
    EXPECT_EQ(video->state(), 4);
}

TEST_F(VideoDownloadServiceTest, LoweringTheWidthPushesTheOlderRunningDownloadsBack)
{
    startManager();
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (int i = 1; i <= 3; ++i) {
        videos.push_back(addVideo(id(i)));
        m_manager->downloadVideo(videos.back());
    }
    // With the default limit of 3, all three run at once.
    ASSERT_TRUE(waitFor([&] { return videos[0]->state() == 1 && videos[1]->state() == 1 && videos[2]->state() == 1; }));
    auto oldest = fakeOf(id(1));
    auto middle = fakeOf(id(2));
    auto newest = fakeOf(id(3));

    Preferences::setInteger(1, keys::kMaxDownload);
    // Lowering the limit to 1 and posting the change sends the two older running videos back to 0
    // before post returns, while the newest keeps its place.
    platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification);
    EXPECT_EQ(videos[0]->state(), 0);
    EXPECT_EQ(videos[1]->state(), 0);
    EXPECT_EQ(videos[2]->state(), 1);
    ASSERT_TRUE(waitFor([&] { return !oldest->isExecuting() && !middle->isExecuting(); }));
    EXPECT_TRUE(newest->isExecuting());

    // The check queues them again, to wait for a free place.
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().size() == 1; }));
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    // The check gives both pushed-back videos operations again, three in all, but settle shows
    // neither starts while the single place is taken.
    ASSERT_EQ(m_manager->operations().size(), 3u);
    settle();
    EXPECT_FALSE(fakeOf(id(1))->hasStarted());
    EXPECT_FALSE(fakeOf(id(2))->hasStarted());
    newest->end(FakeOperation::Ending::Finish);
    ASSERT_TRUE(waitFor([&] { return videos[2]->state() == 2; }));
    // One of the two pushed back takes the free place.
    ASSERT_TRUE(waitFor([&] { return fakeOf(id(1))->hasStarted() || fakeOf(id(2))->hasStarted(); }));
}

TEST_F(VideoDownloadServiceTest, WifiOnlyWithoutWifiRunsNothingUntilItReturns)
{
    Preferences::setBool(true, keys::kCacheInWiFiOnly);
    startManager();
    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    auto before = fakeOf(id(1));

    // Losing wifi with wifi-only set closes the queue to width 0, puts the running video back to 0
    // and removes its operation.
    m_wifi->setReachableForTesting(false);
    EXPECT_EQ(m_manager->queue().maxConcurrentOperationCount(), 0);
    EXPECT_EQ(video->state(), 0);
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    m_env.clock().advance(YCVideoDownloadService::kCheckInterval);
    settle();
    // A check pass may queue the video again, but with width 0 it never starts.
    EXPECT_FALSE(fakeOf(id(1))->hasStarted());
    // A change of the limit does not open the queue either.
    platform::NotificationCenter::defaultCenter().post(YCSettingsMaxDownloadChangedNotification);
    EXPECT_EQ(m_manager->queue().maxConcurrentOperationCount(), 0);

    m_wifi->setReachableForTesting(true);
    // Regaining wifi restores the stored limit of 3, and a new operation runs the video.
    EXPECT_EQ(m_manager->queue().maxConcurrentOperationCount(), 3);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    EXPECT_NE(fakeOf(id(1)), before);
}

TEST_F(VideoDownloadServiceTest, WithoutWifiOnlyLosingWifiChangesNothing)
{
    startManager();
    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    // Without wifi-only, reachability is ignored: the width stays 3 and the video keeps running.
    m_wifi->setReachableForTesting(false);
    EXPECT_EQ(m_manager->queue().maxConcurrentOperationCount(), 3);
    EXPECT_EQ(video->state(), 1);
}

TEST_F(VideoDownloadServiceTest, DeletingStopsTheDownload)
{
    startManager();
    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    ASSERT_TRUE(waitFor([&] { return video->state() == 1; }));
    auto operation = fakeOf(id(1));
    // Deleting a running video cancels its operation right away; once the operation ends, the
    // video is gone from the store.
    m_services.cache->deleteObject(video);
    EXPECT_TRUE(operation->shouldCancel());
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    EXPECT_FALSE(m_services.cache->videoOfID(id(1)));
}

TEST_F(VideoDownloadServiceTest, DeletingAFinishedVideoRemovesItsFiles)
{
    startManager();
    // A finished video whose media and thumbnail files both exist; deleting it must remove both
    // from disk.
    auto video = addVideo(id(1), 2);
    const auto file = *video->path();
    const auto thumbnail = *video->thumbnailPath();
    std::filesystem::create_directories(thumbnail.parent_path());
    std::ofstream(file) << "media";
    std::ofstream(thumbnail) << "jpeg";
    m_services.cache->deleteObject(video);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(thumbnail));
}

TEST_F(VideoDownloadServiceTest, BadgeCountsEveryUnfinishedVideo)
{
    startManager();
    std::vector<std::int64_t> counts;
    // Only notifications sent by this manager are counted, with the count read from userInfo.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDownloadVideosChangedNotification,
        [&](const platform::Notification& n) { counts.push_back(n.userInfo.at("count").integerValue()); }, m_manager.get());
    addVideo(id(1), 4);
    addVideo(id(2), 3);
    addVideo(id(3), 2);
    ASSERT_FALSE(counts.empty());
    // Paused and failed videos count as unfinished and the finished one does not, so the last
    // count is 2.
    EXPECT_EQ(counts.back(), 2);
    EXPECT_EQ(m_manager->downloadingVideos().size(), 2u);
}

TEST_F(VideoDownloadServiceTest, DeletingTheDestinationFolderFallsBackToTheDefault)
{
    startManager();
    // Points the destination at a new folder; deleting that folder must reset the destination to
    // Cache and post exactly one change notification.
    m_services.folder->creatFolderNamed("Music");
    Preferences::setString("Music", keys::kCacheDestination);
    int changes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDownloadDestinationChangedNotification,
        [&](const platform::Notification&) { ++changes; }, m_manager.get());
    m_services.folder->deleteObject(m_services.folder->folderNamed("Music"));
    EXPECT_EQ(YCVideoDownloadService::cacheDestination(), "Cache");
    EXPECT_EQ(changes, 1);
}

TEST_F(VideoDownloadServiceTest, PreferenceAccessors)
{
    // The defaults on a fresh environment: a limit of 3, quality codes of 1, destination Cache,
    // and every flag off.
    EXPECT_EQ(YCVideoDownloadService::maxDownload(), 3);
    EXPECT_FALSE(YCVideoDownloadService::wifiOnly());
    EXPECT_FALSE(YCVideoDownloadService::autoDownload());
    EXPECT_EQ(YCVideoDownloadService::autoCacheQualityCode(), 1);
    EXPECT_EQ(YCVideoDownloadService::quickCacheQualityCode(), 1);
    EXPECT_EQ(YCVideoDownloadService::cacheDestination(), "Cache");
    EXPECT_FALSE(YCVideoDownloadService::quickDownload());
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDownloadQuickCacheChangedNotification,
        [&](const platform::Notification&) { ++posted; });
    // The setter posts the quick-cache notification once, before returning.
    YCVideoDownloadService::setQuickDownload(true);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(YCVideoDownloadService::quickDownload());
    // Off while the offline features are hidden.
    auto delegate = std::make_shared<YCAppDelegate>();
    // With a shared delegate whose setMise is false, quickDownload reads false although the stored
    // value is true; the delegate is cleared afterwards so later tests see none.
    delegate->setMise(false);
    YCAppDelegate::setSharedDelegate(delegate);
    EXPECT_FALSE(YCVideoDownloadService::quickDownload());
    YCAppDelegate::setSharedDelegate(nullptr);
}

} // namespace
} // namespace kinora::testing
