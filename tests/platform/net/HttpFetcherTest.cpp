/*
 * Tests HttpFetcher, which runs requests on worker threads (two here, from Options { 2, retry })
 * and hands each result to a completion on the main run loop. fetchAndWait wraps fetch and runs
 * the loop through waitFor until the completion has stored an outcome. The returned HttpFetch
 * handle exposes attempts() and cancel(). Some tests drive retries with server faults and check
 * attempt counts and error codes. Others call RetryPolicy's shouldRetry, delayBefore and
 * delayAfter directly. The last ones check that cancellation, a dead owner or destroying the
 * fetcher stop a completion from running.
 */
#include "NetTestSupport.h"

#include "platform/net/HttpError.h"
#include "platform/net/HttpFetcher.h"
#include "tests/support/Wait.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace platform::net::testing {
namespace {

class HttpFetcherTest : public NetTest {
protected:
    // The fetcher is reset before the base TearDown, so its workers and pending completions end
    // before the base fixture tears down.
    void TearDown() override
    {
        fetcher.reset();
        NetTest::TearDown();
    }

    // The default policy allows three attempts in all, with no delay between them.
    void makeFetcher(RetryPolicy retry = RetryPolicy::immediate(3))
    {
        fetcher = std::make_unique<HttpFetcher>(HttpFetcher::Options { 2, retry });
    }

    // Fetches and runs the main loop until the completion has run.
    Result<HttpResponse> fetchAndWait(HttpRequest request, std::shared_ptr<HttpFetch>* handle = nullptr)
    {
        // Filled by the completion while waitFor runs the main loop. If waitFor gives up, it stays
        // empty and the call returns the "no completion" error instead.
        std::optional<Result<HttpResponse>> outcome;
        // The completion captures `outcome` by reference, so it must run before this frame
        // returns; waitFor is what ensures that in the normal case.
        auto fetch = fetcher->fetch(std::move(request), [&](Result<HttpResponse> result) {
            EXPECT_TRUE(RunLoop::isMainThread());
            outcome.emplace(std::move(result));
        });
        if (handle)
            *handle = fetch;
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
        if (!outcome)
            return Error("test", -1, "no completion");
        return std::move(*outcome);
    }

    std::unique_ptr<HttpFetcher> fetcher;
};

TEST_F(HttpFetcherTest, CompletesOnTheMainThreadWithTheResponse)
{
    makeFetcher();
    auto result = fetchAndWait(HttpRequest::get(url("/feeds/api/videos?q=a")));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find("<feed"), std::string::npos);
}

TEST_F(HttpFetcherTest, RetriesTransientFailuresOnly)
{
    struct Case {
        const char* name;
        sim::FaultMode fault;
        std::string method;
        int attempts;
        long errorCode; // 0: success
    };
    // With three attempts allowed: 500 twice succeeds on attempt 3; 429 once and a dropped
    // connection succeed on attempt 2; 503 always gives up after 3; 404 and 403 are never retried,
    // even though the 403 fault would clear.
    const Case cases[] = {
        { "500 twice", sim::FaultMode::answering(500).forRequests(2), "GET", 3, 0 },
        { "429 once", sim::FaultMode::answering(429).forRequests(1), "GET", 2, 0 },
        { "503 always", sim::FaultMode::answering(503), "GET", 3, 503 },
        { "connection dropped", sim::FaultMode::closingAfter(2000).forRequests(1), "GET", 2, 0 },
        { "404", sim::FaultMode::answering(404), "GET", 1, 404 },
        { "403", sim::FaultMode::answering(403).forRequests(1), "GET", 1, 403 },
    };
    makeFetcher();
    const std::string video = streamVideo();
    for (const auto& testCase : cases) {
        // Clears the previous case's fault, since "503 always" would otherwise keep failing the
        // later cases.
        server().clearFaults();
        server().setFault(video, testCase.fault);
        HttpRequest request(testCase.method, server().streamUrl(video, 18));
        // The range 0 to 9999 is inclusive, hence the 10000-byte body expected on success.
        request.setByteRange(0, 9999);
        std::shared_ptr<HttpFetch> fetch;
        auto result = fetchAndWait(request, &fetch);
        // `fetch` was set through fetchAndWait's handle argument, so it is non-null here.
        EXPECT_EQ(fetch->attempts(), testCase.attempts) << testCase.name;
        if (testCase.errorCode == 0) {
            ASSERT_TRUE(result.ok()) << testCase.name << ": " << result.error().localizedDescription();
            EXPECT_EQ(result->body.size(), 10000u) << testCase.name;
        } else {
            ASSERT_FALSE(result.ok()) << testCase.name;
            EXPECT_TRUE(isHttpStatusError(result.error())) << testCase.name;
            EXPECT_EQ(result.error().code(), testCase.errorCode) << testCase.name;
        }
    }
}

TEST_F(HttpFetcherTest, ARetryAfterADelayIsTakenByOneOfSeveralWaitingWorkers)
{
    // A retry waits in the queue; quick fetches keep both workers busy meanwhile, so that
    // afterwards both wait for the same retry. The one that takes it frees its queue entry
    // while the other is still waiting on its time (a use after free, seen under ASan).
    makeFetcher(RetryPolicy { 2, RetryPolicy::Duration(300), 1.0, RetryPolicy::Duration(300) });
    const std::string video = streamVideo();
    for (int round = 0; round < 3; ++round) {
        // One 503, so the single retry after 300 ms succeeds and the fetch ends after exactly 2
        // attempts.
        server().setFault(video, sim::FaultMode::answering(503).forRequests(1));
        HttpRequest request = HttpRequest::get(server().streamUrl(video, 18));
        request.setByteRange(0, 99);
        std::optional<Result<HttpResponse>> retried;
        auto fetch = fetcher->fetch(request, [&](Result<HttpResponse> result) { retried.emplace(std::move(result)); });
        int quick = 0;
        // Four quick feed fetches keep both workers busy while the retry waits in the queue.
        for (int i = 0; i < 4; ++i)
            fetcher->fetch(HttpRequest::get(url("/feeds/api/videos?q=round" + std::to_string(i))), [&](Result<HttpResponse>) { ++quick; });
        // Waits for the retried fetch and all four quick ones. The three rounds repeat the same
        // timing.
        ASSERT_TRUE(waitFor([&] { return retried.has_value() && quick == 4; }));
        ASSERT_TRUE(retried->ok()) << retried->error().localizedDescription();
        EXPECT_EQ(fetch->attempts(), 2);
        EXPECT_EQ((*retried)->body.size(), 100u);
    }
}

TEST_F(HttpFetcherTest, RetriesRefusedConnectionsThenReportsATransportError)
{
    // Started and then stopped only to get a base URL that nothing listens on.
    sim::Server closed(1);
    ASSERT_TRUE(closed.start().ok());
    const std::string deadUrl = closed.baseUrl() + "/feeds/api/videos";
    closed.stop();

    makeFetcher();
    std::shared_ptr<HttpFetch> fetch;
    auto result = fetchAndWait(HttpRequest::get(deadUrl), &fetch);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(isTransportError(result.error()));
    EXPECT_EQ(result.error().code(), kTransportCannotConnect);
    // Each of the 3 allowed attempts is refused, and the final error is the transport code
    // kTransportCannotConnect.
    EXPECT_EQ(fetch->attempts(), 3);
}

// Several fetches waiting for their retries at once: a worker that waits for the first
// one's time while another worker takes that job must not read the freed entry (the
// address sanitizer tree catches it).
TEST_F(HttpFetcherTest, ManyFetchesWaitingForTheirRetriesAllEnd)
{
    sim::Server closed(1);
    ASSERT_TRUE(closed.start().ok());
    const std::string deadUrl = closed.baseUrl() + "/feeds/api/videos";
    closed.stop();

    // Three attempts, 5 ms apart. Eight fetches on two workers leave several waiting for their
    // retry times at once.
    makeFetcher(RetryPolicy { 3, RetryPolicy::Duration(5), 1.0, RetryPolicy::Duration(5) });
    int ended = 0;
    std::vector<std::shared_ptr<HttpFetch>> fetches;
    for (int i = 0; i < 8; ++i) {
        // The "?n=" suffix makes the eight URLs distinct.
        fetches.push_back(fetcher->fetch(HttpRequest::get(deadUrl + "?n=" + std::to_string(i)), [&](Result<HttpResponse> result) {
            EXPECT_FALSE(result.ok());
            ++ended;
        }));
    }
    ASSERT_TRUE(waitFor([&] { return ended == 8; }));
    for (const auto& fetch : fetches)
        EXPECT_EQ(fetch->attempts(), 3);
}

TEST_F(HttpFetcherTest, StatusErrorCarriesJson)
{
    makeFetcher();
    const std::string token = server().issueAccessToken();
    // An expired token makes the server answer 401. The fetcher turns that status into an error
    // whose parsed JSON body is reachable through errorJson.
    server().expireAccessToken(token);
    HttpRequest request = HttpRequest::get(url("/feeds/api/users/default/favorites"));
    request.headers.set("Authorization", "Bearer " + token);
    auto result = fetchAndWait(request);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), 401);
    EXPECT_EQ(errorJson(result.error())["error"].stringValue(), "invalid_grant");
}

TEST_F(HttpFetcherTest, PostsAreRetriedOnlyWhereTheServerDidNotAct)
{
    const RetryPolicy policy = RetryPolicy::immediate(3);
    const auto status = [](long code) {
        HttpResponse response;
        response.status = code;
        return Result<HttpResponse>(response);
    };
    const auto transport = [](long code) { return Result<HttpResponse>(transportError(code, "x")); };
    struct Case {
        const char* name;
        Result<HttpResponse> outcome;
        bool retryGet;
        bool retryPost;
    };
    // Calls shouldRetry at attempt 1 of 3. GET retries 500, 503, 429, refused, lost and timed out.
    // POST retries only 503, 429 and refused, the cases where, per the test's name, the server did
    // not act. Neither retries 200, 304, 404, cancelled or too large.
    const Case cases[] = {
        { "200", status(200), false, false },
        { "304", status(304), false, false },
        { "404", status(404), false, false },
        { "500", status(500), true, false },
        { "503", status(503), true, true },
        { "429", status(429), true, true },
        { "refused", transport(kTransportCannotConnect), true, true },
        { "lost", transport(kTransportConnectionLost), true, false },
        { "timed out", transport(kTransportTimedOut), true, false },
        { "cancelled", transport(kTransportCancelled), false, false },
        { "too large", transport(kTransportTooLarge), false, false },
    };
    HttpRequest get = HttpRequest::get("http://127.0.0.1/");
    HttpRequest post("POST", "http://127.0.0.1/");
    for (const auto& testCase : cases) {
        EXPECT_EQ(policy.shouldRetry(get, testCase.outcome, 1), testCase.retryGet) << testCase.name;
        EXPECT_EQ(policy.shouldRetry(post, testCase.outcome, 1), testCase.retryPost) << testCase.name;
        // At attempt 3 of 3 nothing is retried, whatever the outcome.
        EXPECT_FALSE(policy.shouldRetry(get, testCase.outcome, 3)) << testCase.name; // attempts used up
    }
    // RetryMode::Never on the request overrides the policy, even for a 503 that would otherwise be
    // retried.
    get.retry = RetryMode::Never;
    EXPECT_FALSE(policy.shouldRetry(get, status(503), 1));
}

TEST_F(HttpFetcherTest, BackoffDelaysGrowAndStayBounded)
{
    // Starts at 100 ms, grows by 3 each attempt, and is capped at 1000 ms. Before attempt 2 the
    // delay is 100, before 3 it is 300, before 4 it is 900, and before 5 it would be 2700 but the
    // cap makes it 1000. It stays 1000 for any later attempt.
    const RetryPolicy policy { 6, std::chrono::milliseconds(100), 3.0, std::chrono::milliseconds(1000) };
    EXPECT_EQ(policy.delayBefore(2).count(), 100);
    EXPECT_EQ(policy.delayBefore(3).count(), 300);
    EXPECT_EQ(policy.delayBefore(4).count(), 900);
    EXPECT_EQ(policy.delayBefore(5).count(), 1000);
    EXPECT_EQ(policy.delayBefore(60).count(), 1000);

    HttpResponse busy;
    busy.status = 429;
    busy.headers.set("Retry-After", "99999");
    // A Retry-After of 99999 is bounded by the same 1000 ms cap. Retry-After 0 gives 0, not the
    // 100 ms backoff, so the header takes precedence.
    EXPECT_EQ(policy.delayAfter(Result<HttpResponse>(busy), 2).count(), 1000);
    busy.headers.set("Retry-After", "0");
    EXPECT_EQ(policy.delayAfter(Result<HttpResponse>(busy), 2).count(), 0);
}

TEST_F(HttpFetcherTest, CancelledOrOrphanedCompletionsAreNeverDelivered)
{
    makeFetcher();
    const std::string video = streamVideo();
    // Throttled to 50000 so the first transfer is still running when it is cancelled.
    server().setGlobalFault(sim::FaultMode::throttledTo(50000));

    bool cancelledRan = false;
    auto cancelled = fetcher->fetch(HttpRequest::get(server().streamUrl(video, 18)), [&](Result<HttpResponse>) { cancelledRan = true; });

    // The owner dies after the answer is posted but before the main loop runs it.
    auto owner = std::make_shared<int>(0);
    bool orphanRan = false;
    // This completion is tied to `owner` through a weak_ptr; once `owner` is reset, the posted
    // answer must be dropped.
    auto orphan = fetcher->fetch(HttpRequest::get(url("/feeds/api/videos?q=b")), std::weak_ptr<const void>(owner),
        [&](Result<HttpResponse>) { orphanRan = true; });

    // Cancel once the throttled transfer is under way; it then aborts at its next
    // progress check. The main loop does not run meanwhile, so nothing is delivered yet.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return cancelled->attempts() != 0; }));
    cancelled->cancel();
    // An active count of 0 means both fetches have finished on the workers. Only after that is the
    // owner reset and the loop run.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return fetcher->activeCountForTesting() == 0; }));
    owner.reset();
    loop->runUntilIdle();
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(orphanRan);
}

TEST_F(HttpFetcherTest, CancelAfterTheAnswerIsPostedStillWins)
{
    makeFetcher();
    bool ran = false;
    auto fetch = fetcher->fetch(HttpRequest::get(url("/feeds/api/videos?q=c")), [&](Result<HttpResponse>) { ran = true; });
    // Wait (off the main loop) until the worker has posted the answer.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return fetcher->activeCountForTesting() == 0; }));
    fetch->cancel();
    loop->runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(HttpFetcherTest, DestroyingTheFetcherStopsTransfersInFlight)
{
    makeFetcher();
    const std::string video = streamVideo();
    // Throttled so that none of the four transfers can finish before the fetcher is destroyed.
    server().setGlobalFault(sim::FaultMode::throttledTo(10000));
    int ran = 0;
    // Four fetches on two workers: two are running and two are still queued when the reset
    // happens.
    for (int i = 0; i < 4; ++i)
        fetcher->fetch(HttpRequest::get(server().streamUrl(video, 18)), [&](Result<HttpResponse>) { ++ran; });
    fetcher.reset(); // returns once the two running transfers have seen the stop
    loop->runUntilIdle();
    // No completion runs, neither for the two transfers that were stopped nor for the two that
    // never started.
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace platform::net::testing
