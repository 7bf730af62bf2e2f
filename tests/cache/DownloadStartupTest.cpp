#include "app/KNAppDelegate.h"
#include "cache/DownloadStartupHooks.h"
#include "platform/app/Application.h"
#include "tests/cache/ServiceDownloadSupport.h"

namespace kinora::testing {
namespace {

class DownloadStartupTest : public ServiceDownloadTest {
protected:
    void TearDown() override
    {
        if (m_delegate && m_delegate->videoDownloadService()) {
            auto manager = m_delegate->videoDownloadService();
            manager->stopAllDownloads();
            waitFor([&] { return manager->operations().empty(); });
        }
        if (m_delegate)
            m_delegate->releaseServices();
        m_delegate.reset();
        ServiceDownloadTest::TearDown();
    }

    std::shared_ptr<KNAppDelegate> m_delegate = std::make_shared<KNAppDelegate>();
};

// Leaving the application while two downloads run keeps it alive until both are done.
TEST_F(DownloadStartupTest, StartUpResumesDownloadsAndTheBackgroundTaskWaitsForThem)
{
    const std::uint64_t size = 2 * 1024 * 1024;
    std::vector<std::string> ids { findVideo({ 18 }, {}, size), findVideo({ 18 }, {}, size) };
    for (const auto& id : ids) {
        // Each transfer waits halfway until the application has gone to the background.
        m_server.setFault(id, sim::FaultMode::holdingAfter(size / 2).forRequests(1));
        addVideo(id);
    }
    m_services = {}; // the application opens the store itself

    m_delegate->setReachWifi(m_wifi);
    StartupHooks hooks;
    installStoreStartupHooks(hooks);
    installDownloadStartupHooks(hooks, [this] { return m_wifi; });
    m_delegate->setStartupHooks(std::move(hooks));
    m_delegate->startup();

    auto manager = m_delegate->videoDownloadService();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->coreDataVideoService(), m_delegate->coreDataCacheService());
    EXPECT_EQ(manager->operations().size(), 2u); // the unfinished downloads were resumed

    // Both transfers are under way, each held halfway, when the application leaves.
    ASSERT_TRUE(waitFor([&] { return m_server.heldCount(ids[0]) == 1 && m_server.heldCount(ids[1]) == 1; }));
    m_delegate->applicationDidEnterBackground();
    EXPECT_EQ(platform::Application::shared().activeBackgroundTaskCount(), 1u);
    m_server.releaseAllHeld();
    ASSERT_TRUE(waitFor([] { return platform::Application::shared().activeBackgroundTaskCount() == 0; }));
    EXPECT_EQ(m_delegate->backgroundTask(), platform::kBackgroundTaskInvalid);
    auto& cache = *m_delegate->coreDataCacheService();
    ASSERT_TRUE(waitFor([&] { return cache.videoOfID(ids[0])->state() == KNVideoState::Finished && cache.videoOfID(ids[1])->state() == KNVideoState::Finished; }));

    // Deleting a finished video through the cache service reaches the manager, which
    // removes its file.
    const auto file = *cache.videoOfID(ids[0])->path();
    ASSERT_TRUE(std::filesystem::exists(file));
    cache.deleteObject(cache.videoOfID(ids[0]));
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace kinora::testing
