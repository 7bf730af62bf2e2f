/*
 * Tests YCContentURLFetchService, which asks the server's get_video_info endpoint about a video id
 * and reports the resulting records, or a failure, to a delegate. RecordingDelegate turns each
 * delivery into one string, the record titles joined by spaces or "failed". It also remembers
 * whether every call came on the main thread. The tests cover the request address, exactly one
 * delivery per request for playable and failing catalogue entries, and concurrent requests kept
 * apart. They also cover the time limit, and check that destroying the service stops its request
 * and drops any delivery still queued for the main loop.
 */
#include "tests/cache/ServiceDownloadSupport.h"
#include "tests/support/Wait.h"

namespace kinora::testing {
namespace {

// Records what a resolution delivers, and on which thread.
class RecordingDelegate final : public YCContentURLFetchServiceDelegate {
public:
    void didFetchVideoInfo(const std::vector<platform::Dictionary>& records) override
    {
        // Stays true only while every call so far ran on the main thread; one call elsewhere makes
        // it false for good.
        onMainThread = onMainThread && platform::RunLoop::isMainThread();
        std::string labels;
        for (const auto& record : records)
            labels += (labels.empty() ? "" : " ") + record.at("title").stringValue();
        outcomes.push_back(labels);
    }
    void failedFetchVideoInfo() override
    {
        onMainThread = onMainThread && platform::RunLoop::isMainThread();
        outcomes.push_back("failed");
    }

    std::vector<std::string> outcomes;
    bool onMainThread { true };
};

class YCContentURLFetchServiceTest : public ServiceDownloadTest {
protected:
    // Returns the id of the first catalogue video with the given playability, or an empty string
    // when there is none.
    std::string exampleOf(sim::Playability kind)
    {
        std::string found;
        m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                if (video.playability == kind && found.empty())
                    found = video.id;
            }
        });
        return found;
    }

    void drain()
    {
        // Waits for the static count of resolutions to reach zero, then runs the main loop so
        // deliveries posted by their threads reach the delegate.
        waitFor([] { return YCContentURLFetchService::resolutionsInFlightForTesting() == 0; });
        m_env.mainLoop().runUntilIdle();
    }
};

// The answer names the addresses the player opens, so the real service is asked over
// https; a stand-in named with --service keeps its own scheme.
TEST(YCContentURLFetchServiceAddress, AsksOverHttpsUnlessTheServiceIsOverridden)
{
    struct Case {
        const char* name;
        std::optional<std::string> service;
        std::string expected;
    };
    // The query string is the same in every case; only the scheme, host and port come from the
    // endpoints in force.
    const Case cases[] = {
        { "realService", std::nullopt, "https://www.youtube.com/get_video_info?&video_id=abcdefghijk&el=v&ps=default&eurl=&gl=US&hl=en" },
        { "plainStandIn", "http://127.0.0.1:8080", "http://127.0.0.1:8080/get_video_info?&video_id=abcdefghijk&el=v&ps=default&eurl=&gl=US&hl=en" },
        { "secureStandIn", "https://127.0.0.1:8443", "https://127.0.0.1:8443/get_video_info?&video_id=abcdefghijk&el=v&ps=default&eurl=&gl=US&hl=en" },
    };
    // The endpoints are global, so the previous value is restored for later tests; EXPECT_EQ does
    // not return early, so the restore always runs.
    const auto previous = ServiceEndpoints::current();
    for (const auto& c : cases) {
        // An empty ServiceEndpoints gives the default address; withOverride's optional result is
        // dereferenced without a check.
        ServiceEndpoints::setCurrent(c.service ? *ServiceEndpoints::withOverride(*c.service) : ServiceEndpoints {});
        EXPECT_EQ(YCContentURLFetchService::videoInfoURL("abcdefghijk"), c.expected) << c.name;
    }
    ServiceEndpoints::setCurrent(previous);
}

TEST_F(YCContentURLFetchServiceTest, DeliversOnceOnTheMainThread)
{
    struct Case {
        std::string videoID;
        std::string expected;
    };
    // Each case must produce exactly one outcome; the last id must be refused before any request
    // is sent, which the query check after the loop confirms.
    const Case cases[] = {
        { findVideo({ 36, 18, 22, 37 }), "240p 360p 720p 1080p" },
        { findVideo({ 36, 18 }, { 22, 37 }), "240p 360p" },
        { exampleOf(sim::Playability::Fails), "failed" },
        { exampleOf(sim::Playability::MapLast), "failed" },
        { exampleOf(sim::Playability::UnsupportedOnly), "failed" },
        { "abcdefghijk", "failed" }, // unknown to the service
        { "../../x&a=b", "failed" }, // never sent
    };
    for (const auto& c : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto service = YCContentURLFetchService::create(delegate);
        service->fetchContentURLOfVideoID(c.videoID);
        // videoID reports the requested id right after the call, even for ids that will fail.
        EXPECT_EQ(service->videoID(), c.videoID);
        drain();
        EXPECT_EQ(delegate->outcomes, std::vector<std::string> { c.expected }) << c.videoID;
        EXPECT_TRUE(delegate->onMainThread);
    }
    // No query that reached the server may contain "..", so the id carrying it was never sent.
    for (const auto& request : m_server.requests())
        EXPECT_EQ(request.query.find(".."), std::string::npos);
}

TEST_F(YCContentURLFetchServiceTest, EachRequestResolvesItsOwnVideoAndAGoneDelegateGetsNothing)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCContentURLFetchService::create(delegate);
    service->fetchContentURLOfVideoID(findVideo({ 36, 18 }, { 22, 37 }));
    service->fetchContentURLOfVideoID(exampleOf(sim::Playability::Fails));
    drain();
    // The two resolutions may finish in either order, so the outcomes are sorted before comparing.
    std::sort(delegate->outcomes.begin(), delegate->outcomes.end());
    EXPECT_EQ(delegate->outcomes, (std::vector<std::string> { "240p 360p", "failed" }));

    auto gone = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> watch = gone;
    // Once both references are dropped and the loop drained, watch confirms nothing still holds
    // the delegate, neither the stopped thread nor a queued delivery.
    auto orphaned = YCContentURLFetchService::create(gone);
    orphaned->fetchContentURLOfVideoID(findVideo({ 18 }));
    gone.reset();
    orphaned.reset(); // stops the resolution and waits for its thread
    drain();
    EXPECT_TRUE(watch.expired());
}

TEST_F(YCContentURLFetchServiceTest, AnAnswerThatNeverEndsFailsAtTheTimeLimit)
{
    m_server.dripAnswers("/get_video_info");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCContentURLFetchService::create(delegate);
    // The one-second limit ends the dripped answer; runUntil allows 20 seconds before the test
    // fails.
    service->setTimeLimit(std::chrono::seconds(1));
    service->fetchContentURLOfVideoID(findVideo({ 18 }));
    ASSERT_TRUE(m_env.mainLoop().runUntil([&] { return !delegate->outcomes.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(delegate->outcomes, std::vector<std::string> { "failed" });
}

TEST_F(YCContentURLFetchServiceTest, DestroyingTheServiceStopsItsRequestAndDeliversNothing)
{
    m_server.dripAnswers("/get_video_info");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCContentURLFetchService::create(delegate);
    service->fetchContentURLOfVideoID(findVideo({ 18 }));
    // Waits until the request has reached the server, so the destruction below interrupts it
    // mid-answer.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = m_server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& request) { return request.path == "/get_video_info"; });
    }));
    // The default limit is far away: only the stop can end the request now.
    service.reset();
    EXPECT_EQ(YCContentURLFetchService::resolutionsInFlightForTesting(), 0u);
    m_env.mainLoop().runUntilIdle();
    EXPECT_TRUE(delegate->outcomes.empty());
}

TEST_F(YCContentURLFetchServiceTest, DestroyingTheServiceWhileItWaitsForTheMainThreadDoesNotDeadlock)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCContentURLFetchService::create(delegate);
    // Clears whatever was already queued, so a pending task seen later can only come from this
    // resolution.
    m_env.mainLoop().runUntilIdle();
    service->fetchContentURLOfVideoID(findVideo({ 18 }));
    // The list is posted to the main loop, which does not run: the thread waits for it.
    ASSERT_TRUE(waitUntil([&] { return m_env.mainLoop().hasPendingTasks(); }));
    // Destruction must not wait on a thread that is itself waiting for the main loop, which
    // nothing here runs.
    service.reset();
    EXPECT_EQ(YCContentURLFetchService::resolutionsInFlightForTesting(), 0u);
    // The abandoned delivery does not run later either.
    m_env.mainLoop().runUntilIdle();
    EXPECT_TRUE(delegate->outcomes.empty());
}

} // namespace
} // namespace kinora::testing
