/*
 * Tests that ThumbnailFetcher downloads a URL into a file and reports a platform::Status through a
 * callback run on the main loop. The fixture starts a sim::Server and builds the URL of the first
 * catalogue video's default image. It also picks a target file under the test home directory. Each
 * test runs the main loop until the callback has filled an optional status, then checks the file:
 * written on success, absent after a timeout or after the fetcher is destroyed mid-request.
 */
#include "cache/ThumbnailFetcher.h"

#include "platform/net/HttpError.h"
#include "tests/support/AppEnvironment.h"
#include "tests/support/Wait.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kinora::testing {
namespace {

// The fetcher against the stand-in's thumbnail host, with a short time limit.
class ThumbnailFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.start().ok());
        // The catalogue must hold at least one video, since front() is taken without a check.
        m_server.withCatalogue([&](const sim::Catalogue& catalogue) { m_url = m_server.baseUrl() + "/vi/" + catalogue.videos().front().id + "/default.jpg"; });
        m_file = m_env.home() / "thumbnail.jpg";
    }

    bool thumbnailRequested() const
    {
        const auto requests = m_server.requests();
        // True once any logged request path starts with /vi/, meaning the fetch has reached the
        // server and is in progress.
        return std::any_of(requests.begin(), requests.end(), [](const auto& request) { return request.path.starts_with("/vi/"); });
    }

    AppEnvironment m_env;
    sim::Server m_server { 5 };
    std::string m_url;
    std::filesystem::path m_file;
};

TEST_F(ThumbnailFetcherTest, WritesTheAnswerToTheFile)
{
    ThumbnailFetcher fetcher(std::chrono::seconds(1));
    std::optional<platform::Status> outcome;
    fetcher.fetch(m_url, m_file, [&](platform::Status status) { outcome = status; });
    // runUntil returns false if no outcome arrives within 20 seconds, so a stuck fetch fails the
    // test instead of hanging it.
    ASSERT_TRUE(m_env.mainLoop().runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(outcome->ok()) << outcome->error().localizedDescription();
    EXPECT_GT(std::filesystem::file_size(m_file), 0u);
}

TEST_F(ThumbnailFetcherTest, AnAnswerThatNeverEndsFailsAtTheTimeLimit)
{
    // Answers on /vi/ are dripped and never complete, so only the fetcher's one-second limit can
    // end this fetch.
    m_server.dripAnswers("/vi/");
    ThumbnailFetcher fetcher(std::chrono::seconds(1));
    std::optional<platform::Status> outcome;
    fetcher.fetch(m_url, m_file, [&](platform::Status status) { outcome = status; });
    ASSERT_TRUE(m_env.mainLoop().runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().domain(), platform::net::kTransportErrorDomain);
    EXPECT_EQ(outcome->error().code(), platform::net::kTransportTimedOut);
    // A timed-out fetch leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(m_file));
}

TEST_F(ThumbnailFetcherTest, DestroyingTheFetcherStopsItsRequestAndDeliversNothing)
{
    m_server.dripAnswers("/vi/");
    auto fetcher = std::make_unique<ThumbnailFetcher>();
    bool delivered = false;
    fetcher->fetch(m_url, m_file, [&](platform::Status) { delivered = true; });
    ASSERT_TRUE(waitUntil([&] { return thumbnailRequested(); }));
    // The default limit is far away: only the stop can end the request now.
    fetcher.reset();
    // The static in-flight count is already zero right after reset, so destruction ends the
    // request before returning rather than leaving it to finish later.
    EXPECT_EQ(ThumbnailFetcher::fetchesInFlight(), 0u);
    // Running any queued main-loop work shows no completion was posted before the stop to be
    // delivered afterwards.
    m_env.mainLoop().runUntilIdle();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(std::filesystem::exists(m_file));
}

} // namespace
} // namespace kinora::testing
