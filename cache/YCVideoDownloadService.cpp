/*
 * The download manager for cached videos: it reads its settings from preferences, watches the
 * store's unfinished videos through a fetched results controller, and turns each wanted video into
 * a download operation on a queue whose width follows the network rule. Start-up makes the folders
 * and takes a lock file, so that normally one process runs the downloads while the others only
 * write states into the store; a repeating timer re-checks the store, retries failed videos on a
 * per-video schedule and takes over the lock once it is free. Operations report on the main run
 * loop and each report updates and saves the video. Pauses, resumes and deletions seen by the
 * controller are collected in m_noticed and acted on later, either in a batch or just before a
 * report.
 */
#include "cache/YCVideoDownloadService.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "core/OfflineFeatures.h"
#include "cache/DownloadFailureText.h"
#include "cache/DownloadOperation.h"
#include "cache/KNFolder.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCVideoDownloadOperation.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/Predicate.h"

#include <algorithm>
#include <set>

namespace kinora {

namespace {

// Finished files live in Documents/videos and partial ones in Caches/videos; everywhere here a
// finished file is recognised by its name up to the first dot, which is the video ID.
std::filesystem::path finishedDirectory() { return platform::Directories::current().documents / "videos"; }
std::filesystem::path partialDirectory() { return platform::Directories::current().caches / "videos"; }

// The bytes the video's partial file holds.
std::int64_t partialBytesOf(const KNVideo& video)
{
    // No path, an empty inner value, or a file that cannot be sized all count as 0 bytes; the
    // result is what the retry schedule is given after a failure.
    const auto path = video.tempPath();
    if (!path || !*path)
        return 0;
    std::error_code error;
    const auto size = std::filesystem::file_size(**path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

} // namespace

// Preferences.

int YCVideoDownloadService::maxDownload() { return static_cast<int>(Preferences::integerForKey(keys::kMaxDownload)); }
bool YCVideoDownloadService::wifiOnly() { return Preferences::boolForKey(keys::kCacheInWiFiOnly); }
bool YCVideoDownloadService::autoDownload() { return Preferences::boolForKey(keys::kAutoDownload); }
int YCVideoDownloadService::autoCacheQualityCode() { return static_cast<int>(Preferences::integerForKey(keys::kAutoDownloadQuality)); }
int YCVideoDownloadService::quickCacheQualityCode() { return static_cast<int>(Preferences::integerForKey(keys::kQuickDownloadQuality)); }
std::string YCVideoDownloadService::cacheDestination() { return Preferences::stringForKey(keys::kCacheDestination); }

bool YCVideoDownloadService::quickDownload()
{
    // Quick download counts as on only when both the stored switch and the offline feature are on.
    const bool stored = Preferences::boolForKey(keys::kQuickDownload);
    return stored && OfflineFeatures::enabled();
}

void YCVideoDownloadService::setQuickDownload(bool value)
{
    // Stored before the notice is posted, so observers that read the preference see the new value;
    // the poster is null when no shared service has been set.
    Preferences::setBool(value, keys::kQuickDownload);
    const void* poster = sharedService().get();
    platform::NotificationCenter::defaultCenter().post(KNVideoDownloadQuickCacheChangedNotification, poster);
}

// The shared manager.

namespace {
std::shared_ptr<YCVideoDownloadService>& sharedManager()
{
    // Function-local static, empty until setSharedService is called, so sharedService may hand
    // back a null pointer.
    static std::shared_ptr<YCVideoDownloadService> manager;
    return manager;
}
} // namespace

const std::shared_ptr<YCVideoDownloadService>& YCVideoDownloadService::sharedService()
{
    return sharedManager();
}

void YCVideoDownloadService::setSharedService(std::shared_ptr<YCVideoDownloadService> manager)
{
    sharedManager() = std::move(manager);
}

// Start-up.

YCVideoDownloadService::YCVideoDownloadService(Configuration configuration)
    : m_configuration(std::move(configuration))
{
    // A configuration that brings its own operation factory keeps it; otherwise every video gets a
    // YCVideoDownloadOperation.
    if (!m_configuration.makeOperation) {
        m_configuration.makeOperation = [](const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate) {
            return std::static_pointer_cast<DownloadOperation>(YCVideoDownloadOperation::create(video, std::move(delegate)));
        };
    }
}

std::shared_ptr<YCVideoDownloadService> YCVideoDownloadService::create(Configuration configuration)
{
    // start runs only after the shared_ptr exists, because it uses weak_from_this, which is still
    // empty inside the constructor.
    std::shared_ptr<YCVideoDownloadService> service(new YCVideoDownloadService(std::move(configuration)));
    service->start();
    return service;
}

void YCVideoDownloadService::start()
{
    const std::weak_ptr<YCVideoDownloadService> weakThis = weak_from_this();
    auto& cache = *m_configuration.cache;

    // If the predicate cannot be parsed, the controller gets no predicate at all and therefore
    // watches every video, not only the unfinished ones.
    auto unfinished = platform::Predicate::parse("state != %d", { platform::Value(KNVideoState::Finished) });
    // The service is passed as the controller's delegate, which routes didChangeObject and
    // controllerDidChangeContent back here.
    m_downloadingVideoResultsController = cache.fetchedResultsControllerWithSortDescriptors(std::nullopt,
        unfinished ? std::optional<platform::Predicate>(*unfinished) : std::nullopt, weakThis);

    auto& center = platform::NotificationCenter::defaultCenter();
    // Each observer captures only a weak pointer, so no observer keeps the service alive; the
    // tokens live in m_observers and are dropped in the destructor.
    m_observers.push_back(center.addObserver(YCSettingsMaxDownloadChangedNotification, [weakThis](const platform::Notification&) {
        if (auto self = weakThis.lock())
            self->onMaxDownloadChanged();
    }));
    // Reachability is observed only when a Wi-Fi reachability object is configured; without one,
    // isWifiReachable always answers true.
    if (m_configuration.reachWifi) {
        m_observers.push_back(center.addObserver(platform::kReachabilityChangedNotification, [weakThis](const platform::Notification&) {
            if (auto self = weakThis.lock())
                self->onNetworkStatusChanged();
        }, m_configuration.reachWifi.get()));
    }
    if (m_configuration.folders) {
        // Only notifications whose object is the folder service, taken as its YCCoreDataService
        // pointer, reach this observer.
        const void* folderService = static_cast<const YCCoreDataService*>(m_configuration.folders.get());
        m_observers.push_back(center.addObserver(KNCoreDataVideoDeletedNotification, [weakThis](const platform::Notification&) {
            if (auto self = weakThis.lock())
                self->onFolderDeleted();
        }, folderService));
    }

    // The folders are made even by a manager that runs no downloads; such a manager gets no queue
    // and no timer, so resumeCache only writes states into the store.
    createDirectoriesIfNotExist();
    if (!m_configuration.runsDownloads)
        return;
    // If another process holds the lock, the queue stays null here and the timer keeps trying to
    // take the lock.
    if (takeRunLock())
        startRunning();
    m_timer = platform::Timer(platform::RunLoop::main(), kCheckInterval, platform::Timer::Repeats::Yes, [weakThis] {
        if (auto self = weakThis.lock())
            self->onTimerFired();
    });
}

std::filesystem::path YCVideoDownloadService::runLockFileOfTheStore()
{
    // Kept in the shared caches folder, so every process that uses the same directories competes
    // for this one file.
    return platform::Directories::current().caches / "downloads.lock";
}

bool YCVideoDownloadService::takeRunLock()
{
    // An empty lock path turns locking off; a lock this manager already holds counts as taken.
    if (m_configuration.runLockFile.empty() || m_runLock)
        return true;
    // The result is either an error or an optional lock, where an empty optional means another
    // process holds it.
    auto taken = platform::FileLock::tryAcquire(m_configuration.runLockFile);
    if (!taken) {
        // A lock that cannot be made at all (a read-only caches folder) must not stop the
        // downloads for good; the folder's own errors will tell.
        platform::logLine("Cannot take the downloads lock: " + taken.error().localizedDescription());
        return true;
    }
    if (!*taken)
        return false;
    // Kept for the manager's whole life, which keeps other processes from running downloads
    // meanwhile.
    m_runLock.emplace(std::move(**taken));
    return true;
}

void YCVideoDownloadService::startRunning()
{
    // Its closing check queues nothing: the queue does not exist yet.
    addUncachedVideos();
    // Width 0 until the network rule has been applied, so nothing starts early.
    m_queue = std::make_unique<platform::OperationQueue>(0);
    // Sets the real width and queues the failed videos; resumeDownloads then adds the queued and
    // downloading ones, and downloadVideo skips any video that already has an operation.
    onNetworkStatusChanged();
    resumeDownloads();
}

void YCVideoDownloadService::onTimerFired()
{
    if (!m_queue) {
        // Another process ran the downloads; once it has let go, this one takes over.
        if (m_stopped || !takeRunLock())
            return;
        // Merges what the process that held the lock committed before this one starts queuing from
        // the store.
        catchUpWithTheStore();
        startRunning();
    }
    check();
}

YCVideoDownloadService::~YCVideoDownloadService()
{
    // The timers and observers go first, so no callback can queue new work while the operations
    // are being stopped.
    m_timer.invalidate();
    m_retryTimer.invalidate();
    m_observers.clear();
    for (const auto& operation : m_operations)
        operation->setShouldCancel(true);
    // The queue's destructor waits for the running operations, which have been told to stop.
    m_queue.reset();
}

// Queuing.

std::shared_ptr<KNVideo> YCVideoDownloadService::downloadVideo(const FeedVideoFields& entry, const std::optional<std::string>& quality)
{
    auto& cache = *m_configuration.cache;
    // Returns null for a video already in the cache or one that cannot be inserted; an inserted
    // video is returned even when downloadVideo queues nothing, for example because there is no
    // queue.
    if (cache.isVideoAdded(entry))
        return nullptr;
    auto inserted = cache.insertVideoOfGDataVideo(entry, quality);
    if (!inserted)
        return nullptr;
    downloadVideo(*inserted);
    return *inserted;
}

std::shared_ptr<KNVideo> YCVideoDownloadService::downloadHistoryVideo(const KNHistoryVideo& historyVideo)
{
    auto& cache = *m_configuration.cache;
    if (cache.isVideoWithIDAdded(historyVideo.videoID()))
        return nullptr;
    auto inserted = cache.insertVideoOfHistoryVideo(historyVideo);
    if (!inserted)
        return nullptr;
    downloadVideo(*inserted);
    return *inserted;
}

void YCVideoDownloadService::downloadVideo(const std::shared_ptr<KNVideo>& video)
{
    // At most one operation per video ID: a video whose ID is already matched by an operation, a
    // manager without a queue, and a stopped manager all queue nothing.
    if (!video || !m_queue || m_stopped || operationOfVideo(*video))
        return;
    video->downloadImage();
    auto operation = m_configuration.makeOperation(video, weak_from_this());
    if (!operation)
        return;
    // The shown progress begins at the operation's start position rather than at zero.
    video->setState(KNVideoState::Queued);
    video->setBytesWrtten(operation->startPosition());
    save();
    // The pending retry time is cleared because the video is being tried now; its failure schedule
    // is kept, so the next wait still counts the earlier failures.
    if (auto retry = m_retries.find(video->videoID()); retry != m_retries.end())
        retry->second.due.reset();

    const std::weak_ptr<YCVideoDownloadService> weakThis = weak_from_this();
    const std::weak_ptr<DownloadOperation> weakOperation = operation;
    // Runs on the worker after the operation's last report was posted; the main run loop
    // handles that report first, then forgets the operation.
    operation->setCompletionBlock([weakThis, weakOperation] {
        platform::RunLoop::performOnMain([weakThis, weakOperation] {
            auto self = weakThis.lock();
            auto ended = weakOperation.lock();
            if (self && ended)
                self->operationEnded(ended);
        });
    });
    // m_operations keeps the order of queuing, which setMaxConcurrentDownloadCount relies on when
    // it keeps the newest downloads running.
    m_operations.push_back(operation);
    m_queue->addOperation(operation);

    // The notice carries a plain description of the record instead of the object itself;
    // videoOfNotification looks the video up again by this videoID.
    platform::Dictionary described {
        { "entity", platform::Value("KNVideo") },
        { "primaryKey", platform::Value(video->primaryKey()) },
        { "videoID", platform::Value(video->videoID()) },
    };
    platform::NotificationCenter::defaultCenter().post(KNVideoDownloadFinishedNotification, this, { { "video", platform::Value(std::move(described)) } });
}

void YCVideoDownloadService::operationEnded(const std::shared_ptr<DownloadOperation>& operation)
{
    // Removes every pointer in the list that equals this operation.
    std::erase(m_operations, operation);
    // Its video was deleted while it ran: nothing writes the files any more.
    for (auto it = m_filesToRemove.begin(); it != m_filesToRemove.end();) {
        if (it->first == operation) {
            removeLeftFiles(it->second);
            it = m_filesToRemove.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<KNVideo> YCVideoDownloadService::videoOfNotification(const platform::Notification& notification) const
{
    // Only this name posted by this manager is accepted; the result is null when no video with the
    // carried ID is left in the cache.
    if (notification.name != KNVideoDownloadFinishedNotification || notification.object != this)
        return nullptr;
    const auto it = notification.userInfo.find("video");
    if (it == notification.userInfo.end())
        return nullptr;
    return m_configuration.cache->videoOfID(it->second["videoID"].stringValue());
}

void YCVideoDownloadService::pauseCache(const std::shared_ptr<KNVideo>& video)
{
    if (!video)
        return;
    auto operation = operationOfVideo(*video);
    // Taken before the stop order: a running operation may end at once when it sees it.
    const bool notStarted = operation && !operation->isExecuting() && !operation->isFinished();
    // setState also forwards Paused to the video's operation, if there is one.
    setState(*video, KNVideoState::Paused);
    save();
    if (notStarted) {
        // It ends as soon as it starts, and no longer stands for the video.
        operation->setShouldCancel(true);
        // Detaching the video means operationOfVideo no longer finds this operation, so a later
        // resume can create a fresh one.
        operation->setVideo(nullptr);
    }
    check();
}

void YCVideoDownloadService::resumeCache(const std::shared_ptr<KNVideo>& video)
{
    if (!video)
        return;
    // A manual resume drops the video's failure history, so it is tried at once and its retry
    // schedule starts over.
    m_retries.erase(video->videoID());
    if (video->downloadError()) {
        video->setDownloadError(std::nullopt);
        save();
    }
    // A manager that runs no downloads queues the video in the store, where the process
    // that runs them picks it up.
    if (!m_queue) {
        if (video->state() != KNVideoState::Queued) {
            setState(*video, KNVideoState::Queued);
            save();
        }
        return;
    }
    downloadVideo(video);
}

void YCVideoDownloadService::cancelOperationForVideo(const std::shared_ptr<KNVideo>& video)
{
    if (!video)
        return;
    // Only the retry history and the operation are touched here; the stored state of the video
    // stays as it is.
    m_retries.erase(video->videoID());
    if (auto operation = operationOfVideo(*video))
        operation->setShouldCancel(true);
}

void YCVideoDownloadService::deleteCachedVideo(const std::shared_ptr<KNVideo>& video)
{
    if (!video)
        return;
    // The video is being deleted: an ID used again later starts without its failures.
    m_retries.erase(video->videoID());
    removeCachedVideoFiles(*video);
}

void YCVideoDownloadService::resumeDownloads()
{
    for (const auto& video : downloadingVideos()) {
        const auto state = video->state();
        // Failed videos are included without looking at their retry time, unlike in check.
        if (state == KNVideoState::Queued || state == KNVideoState::Downloading || state == KNVideoState::Failed)
            downloadVideo(video);
    }
    save();
}

void YCVideoDownloadService::resumeFailedDownloads()
{
    for (const auto& video : downloadingVideos()) {
        if (video->state() == KNVideoState::Failed)
            downloadVideo(video);
    }
    save();
}

void YCVideoDownloadService::check()
{
    if (!m_queue)
        return;
    const auto now = platform::RunLoop::main().now();
    // Goes over every video in the cache, not the controller's list; a failed video is queued only
    // once its retry time has come.
    for (const auto& video : m_configuration.cache->videos()) {
        const auto state = video->state();
        const bool wanted = state == KNVideoState::Queued || state == KNVideoState::Downloading
            || (state == KNVideoState::Failed && isRetryDue(*video, now));
        if (wanted && !operationOfVideo(*video))
            downloadVideo(video);
    }
    scheduleRetry();
}

bool YCVideoDownloadService::isRetryDue(const KNVideo& video, platform::Clock::TimePoint now) const
{
    // A video that failed before this manager saw it is tried at once.
    const auto found = m_retries.find(video.videoID());
    // A video with no entry or no pending time is due at once; one due at 10:00:30 is not yet due
    // at 10:00:29 but is due exactly at 10:00:30.
    return found == m_retries.end() || !found->second.due || *found->second.due <= now;
}

void YCVideoDownloadService::scheduleRetry()
{
    // Only one retry timer exists at a time, and it is always re-armed from scratch.
    m_retryTimer.invalidate();
    if (m_stopped)
        return;
    auto& loop = platform::RunLoop::main();
    const auto now = loop.now();
    std::optional<platform::Clock::TimePoint> earliest;
    for (const auto& [videoID, retry] : m_retries) {
        // Only times still in the future count, because check, which calls this, has just queued
        // the videos already due. With retries due at now+30s and now+120s, the timer fires after
        // 30s, check queues the first video, and the timer is armed again for the other.
        if (retry.due && *retry.due > now && (!earliest || *retry.due < *earliest))
            earliest = retry.due;
    }
    if (!earliest)
        return;
    const std::weak_ptr<YCVideoDownloadService> weakThis = weak_from_this();
    m_retryTimer = platform::Timer(loop, *earliest - now, platform::Timer::Repeats::No, [weakThis] {
        if (auto self = weakThis.lock())
            self->check();
    });
}

int YCVideoDownloadService::failuresWithoutProgress(const std::string& videoID) const
{
    const auto found = m_retries.find(videoID);
    return found == m_retries.end() ? 0 : found->second.schedule.failuresWithoutProgress();
}

std::optional<platform::Clock::TimePoint> YCVideoDownloadService::nextAttempt(const std::string& videoID) const
{
    const auto found = m_retries.find(videoID);
    return found == m_retries.end() ? std::nullopt : found->second.due;
}

// Width and network.

bool YCVideoDownloadService::isWifiReachable() const
{
    return !m_configuration.reachWifi || m_configuration.reachWifi->isReachable();
}

int YCVideoDownloadService::effectiveMaxDownload() const
{
    return m_configuration.maxDownloadOverride ? *m_configuration.maxDownloadOverride : maxDownload();
}

bool YCVideoDownloadService::effectiveWifiOnly() const
{
    return m_configuration.wifiOnlyOverride ? *m_configuration.wifiOnlyOverride : wifiOnly();
}

void YCVideoDownloadService::onNetworkStatusChanged()
{
    // With a maximum of 3, no Wi-Fi and Wi-Fi-only set, the width is 0; with Wi-Fi back, it is 3
    // again.
    const int width = (!isWifiReachable() && effectiveWifiOnly()) ? 0 : effectiveMaxDownload();
    setMaxConcurrentDownloadCount(width);
    resumeFailedDownloads();
}

void YCVideoDownloadService::onMaxDownloadChanged()
{
    // While the Wi-Fi rule holds the width at 0, a changed maximum is not applied;
    // onNetworkStatusChanged applies it later.
    if (isWifiReachable() || !effectiveWifiOnly())
        setMaxConcurrentDownloadCount(effectiveMaxDownload());
}

void YCVideoDownloadService::setMaxConcurrentDownloadCount(int width)
{
    if (!m_queue)
        return;
    // A negative setting is clamped to 0.
    width = std::max(width, 0);
    m_queue->setMaxConcurrentOperationCount(width);
    // The most recently queued running downloads keep their places; older ones go back
    // to the queue and stop at their next event.
    int running = 0;
    bool changed = false;
    // Walks from the newest operation and counts the ones that run and are not already stopped.
    // With width 1 and A, B, C running, queued in that order, C keeps its place and B and A are
    // set back to Queued, a state setState passes on to each operation.
    for (auto it = m_operations.rbegin(); it != m_operations.rend(); ++it) {
        const auto& operation = *it;
        if (!operation->isExecuting() || operation->isStopOrdered())
            continue;
        if (++running <= width)
            continue;
        if (auto video = videoOfOperation(*operation)) {
            setState(*video, KNVideoState::Queued);
            changed = true;
        }
    }
    if (changed)
        save();
}

void YCVideoDownloadService::stopAllDownloads()
{
    // Without a queue there is nothing to stop, only the take-over by the timer.
    if (!m_queue) {
        // Not running: nor will it take over from another process any more.
        m_stopped = true;
        m_timer.invalidate();
        return;
    }
    // Nothing is queued from now on; the operations already queued start and end at once,
    // so the queue drains.
    m_stopped = true;
    m_timer.invalidate();
    // A pause given elsewhere a moment ago must not be turned back into "queued".
    catchUpWithTheStore();
    m_retryTimer.invalidate();
    // A running download that was not already stopped is stored as Queued, so whichever manager
    // runs downloads next restarts it; every operation, running or waiting, is then told to stop.
    for (const auto& operation : m_operations) {
        if (operation->isExecuting()) {
            if (auto video = videoOfOperation(*operation); video && !operation->isStopOrdered())
                setState(*video, KNVideoState::Queued);
        }
        operation->setShouldCancel(true);
    }
    save();
}

// Lookups.

std::shared_ptr<DownloadOperation> YCVideoDownloadService::operationOfVideo(const KNVideo& video) const
{
    // Matches by video ID and returns the first match, so a record of the same video made again
    // finds the old operation while it is still listed.
    const auto videoID = video.videoID();
    for (const auto& operation : m_operations) {
        const auto operationVideo = operation->video();
        if (operationVideo && operationVideo->videoID() == videoID)
            return operation;
    }
    return nullptr;
}

std::shared_ptr<KNVideo> YCVideoDownloadService::videoOfOperation(const DownloadOperation& operation) const
{
    // The operation's video may be a different object from the cache's, so the cache's record is
    // looked up by ID; the result is null once the video is gone.
    const auto video = operation.video();
    if (!video)
        return nullptr;
    return m_configuration.cache->videoOfID(video->videoID());
}

std::vector<std::shared_ptr<KNVideo>> YCVideoDownloadService::downloadingVideos() const
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    if (!m_downloadingVideoResultsController)
        return videos;
    // Objects of the controller that are not KNVideo are skipped.
    for (const auto& object : m_downloadingVideoResultsController->fetchedObjects()) {
        if (auto video = std::dynamic_pointer_cast<KNVideo>(object))
            videos.push_back(std::move(video));
    }
    return videos;
}

// The store against the disk.

void YCVideoDownloadService::createDirectoriesIfNotExist()
{
    std::error_code error;
    // Failures are ignored; the same error code is simply overwritten by the second call.
    std::filesystem::create_directories(partialDirectory(), error);
    std::filesystem::create_directories(finishedDirectory(), error);
}

void YCVideoDownloadService::addUncachedVideos()
{
    std::set<std::string> present;
    std::error_code error;
    // Stops at the first error while reading the folder. The ID is the name up to the first dot,
    // so "abc.mp4" yields "abc" and a name without a dot yields the whole name.
    for (std::filesystem::directory_iterator it(finishedDirectory(), error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        present.insert(name.substr(0, name.find('.')));
    }
    for (const auto& video : m_configuration.cache->videos()) {
        // A finished video whose file is missing is reset to Queued with size 0 and its thumbnail
        // marked uncached, so it is downloaded again from the start.
        if (video->state() == KNVideoState::Finished && !present.contains(video->videoID())) {
            video->setState(KNVideoState::Queued);
            video->setSize(0);
            video->setThumbnailCached(false);
        }
    }
    save();
    check();
}

// Reports.

void YCVideoDownloadService::setState(KNVideo& video, std::int32_t state)
{
    // The store's state is set first, and only then is the operation told of it.
    video.setState(state);
    if (auto operation = operationOfVideo(video))
        operation->videoStateChanged(state);
}

void YCVideoDownloadService::save()
{
    m_configuration.cache->save();
}

std::shared_ptr<KNVideo> YCVideoDownloadService::videoOfReport(const DownloadOperation& operation)
{
    // A pause or deletion another process committed since the last look stops the
    // operation first, so its report cannot undo it.
    catchUpWithTheStore();
    // A stopped operation's news is stale: the video has been paused, pushed back or
    // deleted since, and must not be marked downloading or failed by it.
    if (operation.isStopOrdered())
        return nullptr;
    return videoOfOperation(operation);
}

void YCVideoDownloadService::downloadStartedWithURL(const std::shared_ptr<DownloadOperation>& operation, const std::string&)
{
    auto video = videoOfReport(*operation);
    if (!video)
        return;
    video->setState(KNVideoState::Downloading);
    // Records how much is already on disk at the moment the transfer begins.
    video->setBytesWrtten(operation->writtenBytes());
    save();
}

// Block progress is deliberately not written to the store; the store is saved only on the other
// reports.
void YCVideoDownloadService::didReceiveData(const std::shared_ptr<DownloadOperation>&, std::int64_t, std::int64_t)
{
}

void YCVideoDownloadService::didReceiveFileSize(const std::shared_ptr<DownloadOperation>& operation, std::int64_t size, const std::optional<std::string>& extension)
{
    // Uses videoOfOperation rather than videoOfReport, so size and extension are recorded even for
    // an operation that has been told to stop.
    auto video = videoOfOperation(*operation);
    if (!video)
        return;
    video->setSize(size);
    (void)video->setExtension(extension);
    save();
}

void YCVideoDownloadService::downloadFinishedToPath(const std::shared_ptr<DownloadOperation>& operation, const std::filesystem::path&)
{
    // The file is in place whatever was ordered meanwhile, so the video is finished.
    auto video = videoOfOperation(*operation);
    if (!video)
        return;
    video->setState(KNVideoState::Finished);
    // Uses the known size, or the bytes written when the size is 0; a file whose size was never
    // reported gets its written count instead.
    video->setBytesWrtten(video->size() > 0 ? video->size() : operation->writtenBytes());
    video->setDownloadError(std::nullopt);
    // A finished video leaves no retry behind, so the next failure of the same ID starts a new
    // schedule.
    m_retries.erase(video->videoID());
    save();
}

void YCVideoDownloadService::downloadFailedWithError(const std::shared_ptr<DownloadOperation>& operation, const platform::Error& error)
{
    downloadFailed(operation, downloadFailureText(error));
}

void YCVideoDownloadService::downloadFailedWithResponse(const std::shared_ptr<DownloadOperation>& operation, const DownloadResponse& response)
{
    downloadFailed(operation, downloadFailureText(response));
}

void YCVideoDownloadService::downloadFailed(const std::shared_ptr<DownloadOperation>& operation, const std::string& why)
{
    auto video = videoOfReport(*operation);
    if (!video)
        return;
    video->setState(KNVideoState::Failed);
    video->setDownloadError(why);
    save();
    // operator[] creates the retry entry on the first failure of the video.
    auto& retry = m_retries[video->videoID()];
    // The schedule is given the bytes now on disk and returns how long to wait before the next
    // attempt.
    const auto wait = retry.schedule.failed(partialBytesOf(*video));
    retry.due = platform::RunLoop::main().now() + wait;
    // Arms the timer, which check then turns into a new attempt once the retry time has come.
    scheduleRetry();
}

void YCVideoDownloadService::controllerDidChangeContent(platform::FetchedResultsController& controller)
{
    platform::NotificationCenter::defaultCenter().post(KNVideoDownloadVideosChangedNotification, this,
        { { "count", platform::Value(static_cast<std::int64_t>(controller.count())) } });
    // One main-loop task is posted per batch of changes: three videos changed in a single save
    // give three didChangeObject calls, one call here and one task.
    if (m_noticed.empty() || m_noticedActionPosted)
        return;
    m_noticedActionPosted = true;
    platform::RunLoop::main().post([weakThis = weak_from_this()] {
        if (auto self = weakThis.lock()) {
            // The flag is cleared before acting, so changes noticed while acting get a task of
            // their own.
            self->m_noticedActionPosted = false;
            self->actOnNoticedChanges();
        }
    });
}

// Orders from the store.

void YCVideoDownloadService::didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>& object,
    std::optional<platform::IndexPath>, platform::FetchedResultsChangeType type, std::optional<platform::IndexPath>)
{
    auto video = std::dynamic_pointer_cast<KNVideo>(object);
    if (!video)
        return;
    using Kind = NoticedChange::Kind;
    // A video leaves the list when it is deleted or when it finishes; only the first is
    // an order. New videos are left to the periodic check.
    if (type == platform::FetchedResultsChangeType::Delete) {
        // A finished video also leaves the list as a Delete; only a record that is really deleted
        // is taken as a deletion.
        if (video->isDeleted())
            m_noticed.push_back({ std::move(video), Kind::Deleted });
        return;
    }
    if (type == platform::FetchedResultsChangeType::Insert)
        return;
    // Judged now, while the operations are as they were when the state changed: a video
    // queued without an operation was resumed; one pushed back still has its operation.
    const bool hasOperation = operationOfVideo(*video) != nullptr;
    // Any other change is kept only when the video is Paused with an operation, or Queued without
    // one.
    if (video->state() == KNVideoState::Paused && hasOperation)
        m_noticed.push_back({ std::move(video), Kind::Paused });
    else if (video->state() == KNVideoState::Queued && !hasOperation)
        m_noticed.push_back({ std::move(video), Kind::Resumed });
}

void YCVideoDownloadService::catchUpWithTheStore()
{
    const auto context = m_configuration.cache->context();
    // Without a context, nothing is merged or acted on.
    if (!context)
        return;
    // A failed merge is only logged; the changes already pending are still processed and acted on.
    if (auto merged = context->mergeChangesFromStore(); !merged)
        platform::logLine("Cannot take in the store's changes: " + merged.error().localizedDescription());
    // Processing the pending changes fires didChangeObject, which fills m_noticed, and the notices
    // are then acted on at once instead of waiting for the posted task.
    context->processPendingChanges();
    actOnNoticedChanges();
}

void YCVideoDownloadService::actOnNoticedChanges()
{
    using Kind = NoticedChange::Kind;
    // The list is swapped out first, because acting on it can save and therefore add new notices,
    // which go to a fresh list.
    for (const auto& noticed : std::exchange(m_noticed, {})) {
        const auto& video = noticed.video;
        if (noticed.kind == Kind::Deleted) {
            videoLeftTheStore(*video);
            continue;
        }
        // Still so? Something may have happened since the notice.
        if (video->isDeleted())
            continue;
        auto operation = operationOfVideo(*video);
        // Each notice is acted on only if the state and the operation still match what was
        // noticed.
        if (noticed.kind == Kind::Paused && video->state() == KNVideoState::Paused && operation)
            stopOperationOfPausedVideo(operation);
        else if (noticed.kind == Kind::Resumed && video->state() == KNVideoState::Queued && !operation)
            downloadVideo(video);
    }
}

void YCVideoDownloadService::stopOperationOfPausedVideo(const std::shared_ptr<DownloadOperation>& operation)
{
    // As pauseCache does with a pause given here.
    const bool notStarted = !operation->isExecuting() && !operation->isFinished();
    // The store already says Paused, because the pause came from elsewhere, so only the operation
    // is told.
    operation->videoStateChanged(KNVideoState::Paused);
    if (notStarted) {
        operation->setShouldCancel(true);
        operation->setVideo(nullptr);
    }
}

void YCVideoDownloadService::videoLeftTheStore(const KNVideo& video)
{
    // The paths are collected now, while the deleted record can still be read.
    LeftFiles files { video.videoID(), std::nullopt, std::nullopt };
    if (auto partial = video.tempPath(); partial && *partial)
        files.partial = **partial;
    if (auto thumbnail = video.thumbnailPath())
        files.thumbnail = *thumbnail;
    // Its own operation only: a record of the same video made again has another.
    const auto operation = std::find_if(m_operations.begin(), m_operations.end(), [&](const auto& each) { return each->video().get() == &video; });
    if (operation != m_operations.end()) {
        (*operation)->setShouldCancel(true);
        // The files are removed in operationEnded, once the operation can no longer write to the
        // partial file.
        m_filesToRemove.emplace_back(*operation, std::move(files));
        return;
    }
    removeLeftFiles(files);
}

void YCVideoDownloadService::removeLeftFiles(const LeftFiles& files) const
{
    std::error_code ignored;
    // The partial file always goes; the finished file and the thumbnail are kept if a record with
    // the same ID exists.
    if (files.partial)
        std::filesystem::remove(*files.partial, ignored);
    // The finished file and the thumbnail are named by the video ID alone: they belong to
    // a record of the same video made again meanwhile, if there is one.
    if (m_configuration.cache->videoOfID(files.videoID))
        return;
    std::vector<std::filesystem::path> finished;
    // Uses the same ID-up-to-the-first-dot rule as addUncachedVideos, so "abc.mp4" and "abc.webm"
    // both go for ID "abc".
    for (std::filesystem::directory_iterator it(finishedDirectory(), ignored), end; !ignored && it != end; it.increment(ignored)) {
        const auto name = it->path().filename().string();
        if (name.substr(0, name.find('.')) == files.videoID)
            finished.push_back(it->path());
    }
    for (const auto& path : finished)
        std::filesystem::remove(path, ignored);
    if (files.thumbnail)
        std::filesystem::remove(*files.thumbnail, ignored);
}

void YCVideoDownloadService::onFolderDeleted()
{
    auto& folders = *m_configuration.folders;
    // Runs only when a folder service is configured; if the chosen destination folder no longer
    // exists, the default folder is chosen instead and the change is announced.
    if (folders.folderExists(cacheDestination()))
        return;
    Preferences::setString(ProductSwitches::defaultFolderName, keys::kCacheDestination);
    platform::NotificationCenter::defaultCenter().post(KNVideoDownloadDestinationChangedNotification, this);
}

} // namespace kinora
