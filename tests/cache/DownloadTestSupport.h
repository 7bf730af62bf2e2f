/*
 * Test doubles and a fixture for the download manager. FakeOperation stands in for a download: it
 * reports its start, then blocks until the test calls end or a stop is ordered, and posts each
 * report to its delegate on the main run loop. DownloadManagerTest builds a YCVideoDownloadService
 * over StoreTest's store, with a Wi-Fi reachability the test controls. Its factory keeps every
 * fake it makes so tests can find them by video ID. Tests call startManager or startRealManager
 * after SetUp, and TearDown drains operations and URL resolutions before dropping the fakes.
 */
#pragma once

#include "cache/DownloadOperation.h"
#include "cache/KNVideoDownloadOperationDelegate.h"
#include "cache/YCContentURLFetchService.h"
#include "cache/YCVideoDownloadOperation.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "tests/cache/StoreTestSupport.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace kinora::testing {

// An operation that transfers nothing: it runs until the test tells it how to end, or
// until a stop order, and then sends the reports a real one would.
class FakeOperation final : public DownloadOperation {
public:
    // None means the test has not decided yet; main keeps waiting while it stays None and no stop
    // is ordered.
    enum class Ending { None, Finish, Fail };

    // The video ID is copied here so fakeOf can match operations without going through the video.
    FakeOperation(const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate)
        : DownloadOperation(video)
        , m_delegate(std::move(delegate))
        , m_videoID(video->videoID())
    {
    }

    const std::string& videoID() const { return m_videoID; }
    std::int64_t startPosition() override { return 0; }
    std::int64_t writtenBytes() const override { return 0; }

    // True as soon as main has begun, even when a stop was already ordered and nothing was
    // reported.
    bool hasStarted() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    // Sets the ending under the lock and wakes main; after main has returned the call changes
    // nothing anyone reads.
    void end(Ending ending)
    {
        std::lock_guard lock(m_mutex);
        m_ending = ending;
        m_wakeup.notify_all();
    }

protected:
    // Runs on the operation's own thread. The lock is released while the start report is posted,
    // then retaken for the wait, so end and stopOrdered can take it meanwhile.
    void main() override
    {
        std::unique_lock lock(m_mutex);
        m_started = true;
        // Stopped before it ran: it returns without any report, so the delegate never hears of
        // this operation.
        if (isStopOrdered())
            return;
        lock.unlock();
        report([](auto& delegate, const auto& self) { delegate.downloadStartedWithURL(self, "http://127.0.0.1/stream"); });
        lock.lock();
        // The predicate covers spurious wakeups and an end that came before the wait began; a wake
        // with the ending still None came from a stop and sends no final report.
        m_wakeup.wait(lock, [this] { return m_ending != Ending::None || isStopOrdered(); });
        if (m_ending == Ending::Finish)
            report([](auto& delegate, const auto& self) { delegate.downloadFinishedToPath(self, "/finished"); });
        else if (m_ending == Ending::Fail)
            report([](auto& delegate, const auto& self) { delegate.downloadFailedWithResponse(self, { 404, "text/html", {} }); });
    }

    // Only wakes main; the wait predicate then sees the stop order, and a final report follows
    // only if end was also called.
    void stopOrdered() override
    {
        std::lock_guard lock(m_mutex);
        m_wakeup.notify_all();
    }

private:
    // Holds the operation strongly in the posted task so it outlives the posting, and the delegate
    // weakly so a delegate that has gone is skipped.
    void report(std::function<void(KNVideoDownloadOperationDelegate&, const std::shared_ptr<DownloadOperation>&)> deliver)
    {
        auto self = std::static_pointer_cast<DownloadOperation>(shared_from_this());
        platform::RunLoop::performOnMain([delegate = m_delegate, self, deliver] {
            if (auto receiver = delegate.lock())
                deliver(*receiver, self);
        });
    }

    std::weak_ptr<KNVideoDownloadOperationDelegate> m_delegate;
    const std::string m_videoID;
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    bool m_started { false };
    Ending m_ending { Ending::None };
};

// The store of StoreTest with a download manager over it and a Wi-Fi monitor the test
// switches.
class DownloadManagerTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Built over a path inside the test home, then forced reachable; tests may switch it later
        // through m_wifi.
        m_wifi = platform::Reachability::create(m_env.home() / "no-sysfs");
        m_wifi->setReachableForTesting(true);
    }

    void TearDown() override
    {
        // The manager is stopped before the store fixture tears down.
        stopManager();
        StoreTest::TearDown();
    }

    // Makes the manager with operations that transfer nothing.
    void startManager() { startManagerWith(fakeFactory()); }
    // The run lock of the managers started from now on; none by default.
    std::filesystem::path m_runLockFile;
    // Makes the manager with real downloads.
    void startRealManager()
    {
        startManagerWith([](const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate) {
            return std::static_pointer_cast<DownloadOperation>(YCVideoDownloadOperation::create(video, std::move(delegate)));
        });
    }

    // Reads m_runLockFile at this call, so a test sets it first. Registering the manager as the
    // cache's download control routes the cache's deletes to it.
    void startManagerWith(YCVideoDownloadService::OperationFactory factory)
    {
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = m_services.cache;
        configuration.folders = m_services.folder;
        configuration.reachWifi = m_wifi;
        configuration.makeOperation = std::move(factory);
        configuration.runLockFile = m_runLockFile;
        m_manager = YCVideoDownloadService::create(std::move(configuration));
        m_services.cache->setVideoDownloadControl(m_manager);
    }

    // Each wait is bounded at 30 seconds and its result is not checked, so teardown goes on after
    // a timeout. Operations drain first, then, with the manager released, its URL resolutions,
    // then any posted work, and only then are the fakes dropped.
    void stopManager()
    {
        if (m_manager) {
            m_manager->stopAllDownloads();
            m_env.mainLoop().runUntil([this] { return m_manager->operations().empty(); }, std::chrono::seconds(30));
        }
        m_manager.reset();
        m_env.mainLoop().runUntil([] { return YCContentURLFetchService::resolutionsInFlightForTesting() == 0; }, std::chrono::seconds(30));
        m_env.mainLoop().runUntilIdle();
        m_fakes.clear();
    }

    // The lambda captures this, so the factory must not outlive the fixture.
    YCVideoDownloadService::OperationFactory fakeFactory()
    {
        return [this](const std::shared_ptr<KNVideo>& video, std::weak_ptr<KNVideoDownloadOperationDelegate> delegate) {
            auto operation = std::make_shared<FakeOperation>(video, std::move(delegate));
            m_fakes.push_back(operation);
            return operation;
        };
    }

    // The newest fake operation made for a video.
    std::shared_ptr<FakeOperation> fakeOf(const std::string& videoID) const
    {
        // Walks from the back so a video whose operation was made again yields the latest one;
        // nullptr when none matches.
        for (auto it = m_fakes.rbegin(); it != m_fakes.rend(); ++it) {
            if ((*it)->videoID() == videoID)
                return *it;
        }
        return nullptr;
    }

    // Runs the main loop while waiting, so reports posted by operations are delivered; returns
    // what runUntil returns.
    bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return m_env.mainLoop().runUntil(predicate, timeout);
    }

    // Lets reports in flight arrive (the fakes post them at once).
    void settle()
    {
        // Five rounds of a 20 ms sleep and a drain, about 100 ms in all, so reports posted from
        // operation threads in between get delivered.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_env.mainLoop().runUntilIdle();
        }
    }

    // Precondition: the video exists in the store, since the lookup's result is used without a
    // check.
    std::int32_t stateOf(const std::string& videoID) { return m_services.cache->videoOfID(videoID)->state(); }

    std::shared_ptr<platform::Reachability> m_wifi;
    std::shared_ptr<YCVideoDownloadService> m_manager;
    std::vector<std::shared_ptr<FakeOperation>> m_fakes;
};

} // namespace kinora::testing
