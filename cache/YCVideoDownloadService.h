#pragma once

#include "cache/DownloadRetrySchedule.h"
#include "cache/KNVideoDownloadOperationDelegate.h"
#include "cache/VideoDownloadControl.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/store/FetchedResultsControllerDelegate.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FetchedResultsController;
class OperationQueue;
class Reachability;
} // namespace platform

namespace kinora {

class DownloadOperation;
class KNHistoryVideo;
class KNVideo;
class YCCoreDataCacheService;
class YCCoreDataFolderService;
struct FeedVideoFields;

// Posted by the manager (object: the manager).
// {"video": {"entity", "primaryKey", "videoID"}} each time an operation is queued for a video.
inline constexpr const char* KNVideoDownloadFinishedNotification = "KNVideoDownloadFinishedNotification";
// {"count": unfinished videos} each time the list of unfinished videos changed.
inline constexpr const char* KNVideoDownloadVideosChangedNotification = "KNVideoDownloadVideosChangedNotification";
// The cache destination went back to the default folder.
inline constexpr const char* KNVideoDownloadDestinationChangedNotification = "KNVideoDownloadDestinationChangedNotification";
// The quick-download preference changed.
inline constexpr const char* KNVideoDownloadQuickCacheChangedNotification = "KNVideoDownloadQuickCacheChangedNotification";
// Posted by the cache settings when the number of parallel downloads changed.
inline constexpr const char* YCSettingsMaxDownloadChangedNotification = "YCSettingsMaxDownloadChangedNotification";

// The download manager: queues an operation for every video that should be downloading,
// runs at most the chosen number at once (none while Wi-Fi is required and missing),
// pushes running downloads back when the limit drops, retries failed downloads (5 seconds
// after the failure, the wait doubling up to 10 minutes while the attempts gain no byte:
// DownloadRetrySchedule), resumes interrupted ones after a restart, repairs the store when
// finished files have gone, and announces the number of unfinished videos. It alone turns
// the operations' reports into the state of the videos, and keeps why the last attempt of
// a failed video failed (KNVideo's downloadError).
//
// Orders given to the store by anyone, another process included, reach it through its
// live list of unfinished videos: a pause stops the video's operation, a resume queues
// it at once, and a video deleted from the store has its operation stopped and, once
// that has ended, its partial, finished and thumbnail files removed.
//
// Main thread only. Owns its queue and operations; destroying it stops every operation
// and waits for the running ones to return.
class YCVideoDownloadService final : public platform::FetchedResultsControllerDelegate,
                                     public KNVideoDownloadOperationDelegate,
                                     public VideoDownloadControl,
                                     public std::enable_shared_from_this<YCVideoDownloadService> {
public:
    using OperationFactory = std::function<std::shared_ptr<DownloadOperation>(const std::shared_ptr<KNVideo>&, std::weak_ptr<KNVideoDownloadOperationDelegate>)>;

    struct Configuration {
        std::shared_ptr<YCCoreDataCacheService> cache;
        // Its deletions may take away the cache destination.
        std::shared_ptr<YCCoreDataFolderService> folders;
        // The Wi-Fi monitor; none counts as Wi-Fi being there.
        std::shared_ptr<platform::Reachability> reachWifi;
        // Makes the operations; none means real downloads (YCVideoDownloadOperation).
        OperationFactory makeOperation;
        // Limits for this process only (the command line), in place of the preferences.
        std::optional<int> maxDownloadOverride;
        std::optional<bool> wifiOnlyOverride;
        // Whether this manager runs downloads. One that does not (a command that only
        // reads or rearranges the library while another process may be downloading)
        // still keeps its rules about folders and the destination, and queues videos
        // for the process that runs them, but repairs, resumes and starts nothing.
        bool runsDownloads { true };
        // The lock that lets one process at a time run the downloads of a store; empty for
        // none. A manager that should run them but finds the lock held by another process
        // keeps the rules only, and takes over at a periodic check once the lock is free.
        std::filesystem::path runLockFile;
    };

    static constexpr auto kCheckInterval = std::chrono::seconds(5);

    // The run lock of the downloads of this user's store, beside the downloaded files.
    static std::filesystem::path runLockFileOfTheStore();

    // Start-up: the live list, the observations, the directories, the repair of the
    // store, the queue and its width, the resumption of unfinished downloads, the timer.
    static std::shared_ptr<YCVideoDownloadService> create(Configuration);

    // The download manager of this process, once start-up has made it (null before, and
    // after shutdown). Main thread only.
    static const std::shared_ptr<YCVideoDownloadService>& sharedService();
    static void setSharedService(std::shared_ptr<YCVideoDownloadService>);
    ~YCVideoDownloadService() override;
    YCVideoDownloadService(const YCVideoDownloadService&) = delete;
    YCVideoDownloadService& operator=(const YCVideoDownloadService&) = delete;

    // Preferences of downloading, for the whole application.
    static int maxDownload();
    static bool wifiOnly();
    static bool autoDownload();
    static int autoCacheQualityCode();
    // Stored YES and the offline features on.
    static bool quickDownload();
    static void setQuickDownload(bool);
    static int quickCacheQualityCode();
    static std::string cacheDestination();

    // Inserts the video when the store does not have it yet and queues it; otherwise
    // nothing. Gives the video (none when it was already there or could not be inserted).
    std::shared_ptr<KNVideo> downloadVideo(const FeedVideoFields&, const std::optional<std::string>& quality);
    std::shared_ptr<KNVideo> downloadHistoryVideo(const KNHistoryVideo&);
    void downloadVideo(const std::shared_ptr<KNVideo>&);
    void pauseCache(const std::shared_ptr<KNVideo>&);
    // The user's resume: forgets the video's failures (its next failure waits 5 seconds
    // again) and queues it.
    void resumeCache(const std::shared_ptr<KNVideo>&);
    void cancelOperationForVideo(const std::shared_ptr<KNVideo>&) override;
    void deleteCachedVideo(const std::shared_ptr<KNVideo>&) override;
    void resumeDownloads();
    void resumeFailedDownloads();
    void check();
    void setMaxConcurrentDownloadCount(int);
    // Pushes every running download back to queued and stops it, stops the queued ones,
    // and queues nothing more: the queue drains. For a clean exit.
    void stopAllDownloads();

    // The video's failures in a row without a byte gained since it last finished, was
    // resumed by the user or this manager started; 0 when none.
    int failuresWithoutProgress(const std::string& videoID) const;
    // When a failed video is tried again (on the main run loop's clock); none when no
    // retry is waiting.
    std::optional<platform::Clock::TimePoint> nextAttempt(const std::string& videoID) const;

    std::shared_ptr<DownloadOperation> operationOfVideo(const KNVideo&) const;
    std::shared_ptr<KNVideo> videoOfOperation(const DownloadOperation&) const;
    void createDirectoriesIfNotExist();
    void addUncachedVideos();
    std::vector<std::shared_ptr<KNVideo>> downloadingVideos() const;
    const std::shared_ptr<YCCoreDataCacheService>& coreDataVideoService() const { return m_configuration.cache; }

    // The queue the background task waits on; only of a manager that runs downloads.
    platform::OperationQueue& queue() { return *m_queue; }
    bool runsDownloads() const { return m_queue != nullptr; }
    // Whether this manager was to run the downloads but another process holds the lock.
    bool waitsForAnotherProcess() const { return m_configuration.runsDownloads && !m_queue; }
    // Operations queued and not yet done with, oldest first.
    const std::vector<std::shared_ptr<DownloadOperation>>& operations() const { return m_operations; }

    // The video a KNVideoDownloadFinishedNotification names, while it is in the store.
    std::shared_ptr<KNVideo> videoOfNotification(const platform::Notification&) const;

    // Handlers of the observed notifications and of the timer.
    void onMaxDownloadChanged();
    void onNetworkStatusChanged();
    void onFolderDeleted();
    void onTimerFired();

    // KNVideoDownloadOperationDelegate.
    void downloadStartedWithURL(const std::shared_ptr<DownloadOperation>&, const std::string& url) override;
    void didReceiveData(const std::shared_ptr<DownloadOperation>&, std::int64_t bytes, std::int64_t totalBytes) override;
    void didReceiveFileSize(const std::shared_ptr<DownloadOperation>&, std::int64_t size, const std::optional<std::string>& extension) override;
    void downloadFinishedToPath(const std::shared_ptr<DownloadOperation>&, const std::filesystem::path&) override;
    void downloadFailedWithError(const std::shared_ptr<DownloadOperation>&, const platform::Error&) override;
    void downloadFailedWithResponse(const std::shared_ptr<DownloadOperation>&, const DownloadResponse&) override;

    // The list of unfinished videos changed.
    void didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

private:
    // The files a video deleted from the store leaves.
    struct LeftFiles {
        std::string videoID;
        std::optional<std::filesystem::path> partial;
        std::optional<std::filesystem::path> thumbnail;
    };
    struct NoticedChange {
        enum class Kind { Paused, Resumed, Deleted };
        std::shared_ptr<KNVideo> video;
        Kind kind;
    };

    explicit YCVideoDownloadService(Configuration);
    void start();
    // Takes the run lock when there is one and it is free; true when this manager may run
    // the downloads.
    bool takeRunLock();
    // Repairs, queues and resumes: the start of running the downloads.
    void startRunning();
    bool isWifiReachable() const;
    int effectiveMaxDownload() const;
    bool effectiveWifiOnly() const;
    void setState(KNVideo&, std::int32_t state);
    void save();
    void operationEnded(const std::shared_ptr<DownloadOperation>&);
    // A report of failure: the state, the text, the wait before the next attempt.
    void downloadFailed(const std::shared_ptr<DownloadOperation>&, const std::string& why);
    bool isRetryDue(const KNVideo&, platform::Clock::TimePoint now) const;
    // Arms the retry timer for the earliest retry still to come.
    void scheduleRetry();
    // The video of a report, or none when the report is to be disregarded.
    std::shared_ptr<KNVideo> videoOfReport(const DownloadOperation&);
    // Takes in what other processes committed and lets the live lists report it, so a
    // decision is not taken on a state someone has changed meanwhile.
    void catchUpWithTheStore();
    // Acts on the changes of the unfinished videos noticed during the last batch. Runs
    // after the batch, never inside the list's callbacks: it queues and saves.
    void actOnNoticedChanges();
    void stopOperationOfPausedVideo(const std::shared_ptr<DownloadOperation>&);
    void videoLeftTheStore(const KNVideo&);
    void removeLeftFiles(const LeftFiles&) const;

    Configuration m_configuration;
    std::shared_ptr<platform::FetchedResultsController> m_downloadingVideoResultsController;
    std::unique_ptr<platform::OperationQueue> m_queue;
    // Every operation from its queuing until its last report has been handled here. The
    // queue forgets an operation as soon as its worker returns, before the reports it
    // posted have arrived; counting it until then keeps a check from queuing a second
    // download of a video whose first one has just ended.
    std::vector<std::shared_ptr<DownloadOperation>> m_operations;
    platform::Timer m_timer;
    std::optional<platform::FileLock> m_runLock;
    struct Retry {
        DownloadRetrySchedule schedule;
        std::optional<platform::Clock::TimePoint> due; // none once the retry was queued
    };
    // Failed videos by ID, from their first failure until they finish or the user resumes
    // them.
    std::map<std::string, Retry> m_retries;
    platform::Timer m_retryTimer;
    bool m_stopped { false };
    std::vector<NoticedChange> m_noticed;
    bool m_noticedActionPosted { false };
    // Files of deleted videos, removed when the operation still writing them has ended.
    std::vector<std::pair<std::shared_ptr<DownloadOperation>, LeftFiles>> m_filesToRemove;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
