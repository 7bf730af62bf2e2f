/*
 * Tests the video thumbnail cache against a local httplib server with fixed routes: a JPEG body, a
 * 404, an empty body, and one that blocks until released. Each test stores a video with a
 * thumbnail URL and waits until no thumbnail fetch is in flight. It then checks whether the video
 * was marked cached and whether its file exists on disk. Failures must leave the video uncached so
 * a later attempt can retry, and a video deleted during the fetch must not be marked.
 */
#include "platform/net/FileURL.h"
#include "tests/cache/StoreTestSupport.h"

#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace platform;

namespace kinora::testing {
namespace {

// Reads the whole file in binary mode so the body can be compared byte for byte.
std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A thumbnail host on the loopback interface. "/slow.jpg" answers only once released.
class ThumbnailServer {
public:
    ThumbnailServer()
    {
        m_server.Get("/thumb.jpg", [](const httplib::Request&, httplib::Response& response) { response.set_content("JPEGDATA", "image/jpeg"); });
        m_server.Get("/missing.jpg", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not found", "text/html");
        });
        m_server.Get("/empty.jpg", [](const httplib::Request&, httplib::Response& response) { response.set_content("", "image/jpeg"); });
        // Runs on the server thread and waits under the lock; wait releases it, so
        // waitForSlowRequest and release can still take it. m_requested is set before waiting so
        // the test learns the request arrived.
        m_server.Get("/slow.jpg", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_requested = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            response.set_content("SLOWDATA", "image/jpeg");
        });
        // The OS picks a free port on loopback only, so concurrent test runs do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // The socket listens from bind on; requests wait in its backlog until the loop runs.
    }
    ~ThumbnailServer()
    {
        // Releases first so a handler blocked in /slow.jpg returns; otherwise stop and join could
        // wait on it forever.
        release();
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // False when the request has not come within the limit.
    bool waitForSlowRequest()
    {
        std::unique_lock lock(m_mutex);
        // The 30-second bound keeps a request that never comes from hanging the test.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_requested; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    httplib::Server m_server;
    int m_port { 0 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_requested { false };
    bool m_released { false };
};

class ThumbnailTest : public StoreTest {
protected:
    void waitForFetches()
    {
        // Waits for the global fetch count to reach zero, then drains the loop so completions
        // posted by finished fetches run before the checks.
        ASSERT_TRUE(m_env.mainLoop().runUntil([] { return thumbnailFetchesInFlightForTesting() == 0; }, std::chrono::seconds(20)));
        m_env.mainLoop().runUntilIdle();
    }

    std::shared_ptr<KNVideo> videoWithThumbnail(int n, const std::string& url)
    {
        auto video = addVideo(id(n), KNVideoState::Finished);
        video->setThumbnailUrl(url);
        // Saved here so the context starts clean; a later hasChanges then shows only what the
        // fetch itself set.
        m_services.stack->saveContext();
        return video;
    }

    ThumbnailServer m_server;
};

TEST_F(ThumbnailTest, FetchedOnceThenReadFromDisk)
{
    auto video = videoWithThumbnail(1, m_server.url("/thumb.jpg"));
    EXPECT_EQ(video->thumbnailPathOrURL(), m_server.url("/thumb.jpg"));
    waitForFetches();
    EXPECT_TRUE(video->thumbnailCached());
    EXPECT_EQ(contents(*video->thumbnailPath()), "JPEGDATA");
    // Once cached, thumbnailPathOrURL gives a file URL naming the local path instead of the remote
    // URL.
    EXPECT_EQ(platform::net::pathOfFileURL(video->thumbnailPathOrURL()), *video->thumbnailPath());
    // The flag waits for the next save.
    EXPECT_TRUE(m_services.stack->managedObjectContext()->hasChanges());
    EXPECT_EQ(thumbnailFetchesInFlightForTesting(), 0u);
}

TEST_F(ThumbnailTest, FailuresLeaveTheVideoUncachedForTheNextTry)
{
    // An HTTP error, an empty body, a non-HTTP scheme, and a port where nothing listens: each must
    // end with the video uncached and no file.
    const std::vector<std::string> urls {
        m_server.url("/missing.jpg"),
        m_server.url("/empty.jpg"),
        "file:///etc/hostname",
        "http://127.0.0.1:9/nothing-listens.jpg",
    };
    int n = 0;
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // Each case uses a new id, so an earlier case's video cannot affect the next.
        auto video = videoWithThumbnail(++n, url);
        EXPECT_EQ(video->thumbnailPathOrURL(), url);
        waitForFetches();
        EXPECT_FALSE(video->thumbnailCached());
        EXPECT_FALSE(std::filesystem::exists(*video->thumbnailPath()));
    }
}

TEST_F(ThumbnailTest, AVideoDeletedDuringTheFetchIsNotMarkedCached)
{
    auto video = videoWithThumbnail(1, m_server.url("/slow.jpg"));
    video->downloadImage();
    ASSERT_TRUE(m_server.waitForSlowRequest());
    // The delete happens while the server handler is blocked, so the fetch completes only after
    // the video is gone.
    m_services.cache->deleteObject(video);
    EXPECT_TRUE(video->hasBeenDeleted());
    m_server.release();
    waitForFetches();
    EXPECT_FALSE(video->thumbnailCached());
}

} // namespace
} // namespace kinora::testing
