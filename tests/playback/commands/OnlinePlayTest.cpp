/*
 * Tests `kinora play` for an online video from start to finish. Each test starts an
 * OnlinePlaySession against one sim::Server shared by the whole suite, using manual media players
 * whose time moves only when the test advances the AppEnvironment clock. SetUp points
 * ServiceEndpoints at the server, installs the ManualMediaCatalog as the player factory, builds a
 * fresh store and collects the catalogue's video IDs. start() then captures the session's JSON
 * lines in m_out and its exit status through a callback, and playableID() tries IDs until one gets
 * a player. Tests check the parsed lines, the stored history and the player's time, and TearDown
 * undoes the shared settings.
 */
#include "cache/CoreDataStack.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataHistoryService.h"
#include "core/ServiceEndpoints.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "playback/commands/OnlinePlaySession.h"
#include "service/YCYoutubeService.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

using namespace std::chrono_literals;

namespace kinora::testing {
namespace {

// `kinora play ID` online on manual players against the stand-in (real HTTP to loopback
// for the entry and the streams; the clock moves only when the test says).
class OnlinePlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The server is built and started once per suite, so every test talks to the same listener
        // and SetUp only resets it.
        s_server = new sim::Server(5);
        // A fatal assertion here returns from the suite setup, so a server that fails to start
        // fails the suite before any test runs.
        ASSERT_TRUE(s_server->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        // Cleared after deletion so that no later code reaches a deleted server through the static
        // pointer.
        s_server = nullptr;
    }

    void SetUp() override
    {
        // Done first so each test begins from the server's reset state, whatever the previous test
        // asked of it.
        s_server->reset();
        ASSERT_TRUE(ServiceEndpoints::configure(s_server->baseUrl()));
        // Also done in TearDown, so no test reuses shared services that another test built.
        YCYoutubeService::resetSharedServicesForTesting();
        // Every entry opened from this catalogue lasts 600 s. The end-of-video test advances 601 s
        // to pass this, while the resume test's 42 s stays well inside it.
        m_catalog->setDefaultDuration(600.0);
        // Players made by the sessions from here on come from this catalogue, so their time
        // follows the test clock.
        m_catalog->installAsFactory();
        // A new store per test, so a position saved in one test's history cannot become another
        // test's resume point.
        m_store = StoreServices::create(std::make_shared<CoreDataStack>());
        // A video whose streams resolve: the catalogue's first with a playable answer is
        // found by trying, as the stand-in marks some to fail.
        s_server->withCatalogue([&](const sim::Catalogue& catalogue) {
            // Kept in catalogue order; playableID tries them in this order.
            for (const auto& video : catalogue.videos())
                m_ids.push_back(video.id);
        });
    }

    void TearDown() override
    {
        // The session is dropped first, while the factory and endpoints it was built with are
        // still installed.
        m_session.reset();
        platform::media::resetMediaPlayerFactory();
        YCYoutubeService::resetSharedServicesForTesting();
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
    }

    // Clears the output and status first, so lines() and m_status describe only this run. The
    // previous m_session is replaced. The callback records the exit status once the session ends;
    // until then m_status stays empty.
    std::shared_ptr<OnlinePlaySession> start(const std::string& id, std::optional<int> quality = std::nullopt)
    {
        m_out.str("");
        m_status.reset();
        OnlinePlaySession::Options options;
        options.json = true;
        options.qualityCode = quality;
        m_session = OnlinePlaySession::start(id, options, m_store, m_out, [this](int status) { m_status = status; });
        return m_session;
    }

    // Runs the main loop until the predicate holds, for at most 20 seconds; it returns false on a
    // timeout.
    bool waitFor(const std::function<bool()>& predicate) { return m_env.mainLoop().runUntil(predicate, std::chrono::seconds(20)); }

    // Parses each printed line as one JSON value. nlohmann::json::parse throws on any line that is
    // not JSON, so one malformed line fails the test.
    std::vector<nlohmann::json> lines() const
    {
        std::vector<nlohmann::json> out;
        std::istringstream in(m_out.str());
        for (std::string text; std::getline(in, text);)
            out.push_back(nlohmann::json::parse(text));
        return out;
    }

    // The first ID whose session gets a player (some of the stand-in's videos refuse).
    std::string playableID()
    {
        // Each try replaces m_session. The run that succeeds is left playing in m_session for the
        // calling test to use.
        for (const auto& id : m_ids) {
            start(id);
            // Either outcome ends the wait: an exit status means this video was refused, and a
            // movie player controller means it plays. A timeout gives up on all the remaining IDs.
            if (!waitFor([&] { return m_status || (m_session->playback() && m_session->playback()->moviePlayerController()); }))
                return {};
            if (!m_status)
                return id;
        }
        // Empty when every ID was refused; the tests then stop at their ASSERT_FALSE.
        return {};
    }

    AppEnvironment m_env;
    std::shared_ptr<platform::media::ManualMediaCatalog> m_catalog = std::make_shared<platform::media::ManualMediaCatalog>();
    StoreServices m_store;
    std::vector<std::string> m_ids;
    std::ostringstream m_out;
    std::optional<int> m_status;
    std::shared_ptr<OnlinePlaySession> m_session;
    static inline sim::Server* s_server = nullptr;
};

// Entry, position and history all come from one ID. The second run starts from the store written
// by the first run's quit.
TEST_F(OnlinePlayTest, TheSourceComesFirstAndAQuitSavesThePositionTheNextRunResumesFrom)
{
    const std::string id = playableID();
    ASSERT_FALSE(id.empty());
    const auto first = lines();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0]["event"], "source");
    // With no quality code, the first line names the 360p stream, itag 18.
    EXPECT_EQ(first[0]["title"], "360p");
    EXPECT_EQ(first[0]["itag"], "18");
    // Pending work settles before the clock moves, so the 42 s are counted against a playing
    // player.
    m_env.mainLoop().runUntilIdle();
    m_env.clock().advance(42s);
    m_env.mainLoop().runUntilIdle();
    // Quitting saves the position and ends the run with status 0 and a final "quit" line.
    m_session->quit();
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(lines().back()["event"], "quit");
    // Only the video ID is filled in; the other fields are left empty or zero for the history
    // lookup.
    const FeedVideoFields fields { id, "", "", "", 0 };
    EXPECT_NEAR(m_store.history->lastPlayedPositionOfVideo(fields), 42.0, 0.2);

    start(id);
    // No status is waited for this time, because the ID is already known to play.
    ASSERT_TRUE(waitFor([&] { return m_session->playback() && m_session->playback()->moviePlayerController(); }));
    m_env.mainLoop().runUntilIdle();
    // The new run starts at the saved position, 42 s, within 0.2 s.
    EXPECT_NEAR(m_session->playback()->moviePlayerController()->currentPlaybackTime(), 42.0, 0.2);
}

// Names the generated test, passes code as the session's qualityCode, and gives the title expected
// on the first ("source") line.
struct QualityCase {
    std::string name;
    int code;
    std::string title;
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.name; }

class OnlineQualityTest : public OnlinePlayTest, public ::testing::WithParamInterface<QualityCase> { };

TEST_P(OnlineQualityTest, TheQualityOptionChoosesTheStream)
{
    // The ID is found with the default quality and that run is quit, so the run with the code
    // starts fresh.
    const std::string id = playableID();
    ASSERT_FALSE(id.empty());
    m_session->quit();
    start(id, GetParam().code);
    // Only the first line is needed, so this waits for any output rather than for a player.
    ASSERT_TRUE(waitFor([&] { return !lines().empty(); }));
    EXPECT_EQ(lines()[0]["title"], GetParam().title);
}

// Code 0 picks 240p. Code 3, beyond what the video offers, falls back to the best it has, 360p.
INSTANTIATE_TEST_SUITE_P(Codes, OnlineQualityTest,
    ::testing::Values(QualityCase { "Low", 0, "240p" }, QualityCase { "BeyondTheBestTakesTheBest", 3, "360p" }),
    [](const auto& info) { return info.param.name; });

// With the 600 s default duration, advancing 601 s reaches the end. The run prints "finish" then
// "end", exits 0, and leaves a saved position of 0, so the next run starts at the beginning.
TEST_F(OnlinePlayTest, TheEndOfTheVideoEndsTheRunAndTheNextStartsFromTheBeginning)
{
    const std::string id = playableID();
    ASSERT_FALSE(id.empty());
    m_env.mainLoop().runUntilIdle();
    m_env.clock().advance(601s);
    m_env.mainLoop().runUntilIdle();
    EXPECT_EQ(m_status, 0);
    const auto all = lines();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2]["event"], "finish");
    EXPECT_EQ(all.back()["event"], "end");
    EXPECT_NEAR(m_store.history->lastPlayedPositionOfVideo({ id, "", "", "", 0 }), 0.0, 0.01);
}

// Videos whose streams the service refuses: the run plays what the service's watch page
// offers when its length is the video's (the page first offers a 30-second advertisement),
// and otherwise gives up once the time limit passes on the run's clock.
struct WebFallbackCase {
    // Used only to name the generated test.
    std::string name;
    std::string videoID;
    // Whether the page offers media of the video's length; when false, the run is expected to time
    // out and fail.
    bool plays;
};

void PrintTo(const WebFallbackCase& c, std::ostream* os) { *os << c.name; }

class OnlineWebFallbackTest : public OnlinePlayTest, public ::testing::WithParamInterface<WebFallbackCase> { };

// offered counts how many media types the page announced; the reference captures it for the lambda
// below.
TEST_P(OnlineWebFallbackTest, ThePagesMediaOfTheVideosLengthPlays)
{
    const auto& c = GetParam();
    int offered = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(kWebMediaTypeAvailableNotification,
        [&](const platform::Notification&) { ++offered; });
    start(c.videoID);
    // For a video that plays, the page's first offer is passed over and the second is taken.
    if (c.plays) {
        ASSERT_TRUE(waitFor([&] { return m_status || (m_session->playback() && m_session->playback()->moviePlayerController()); }))
            << m_out.str();
        ASSERT_FALSE(m_status) << m_session->failure();
        const auto first = lines();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[0]["event"], "source");
        // Two offers mean the advertisement was announced and skipped before the video's own
        // media.
        EXPECT_EQ(offered, 2); // the advertisement was offered first and passed over
        return;
    }
    // Waits until both offers are seen, with no exit yet. Only then does the clock move past the
    // page's time limit.
    ASSERT_TRUE(waitFor([&] { return m_status || offered == 2; }));
    EXPECT_FALSE(m_status);
    // Exactly kWebPageTimeLimit on the run's clock triggers the give-up; no real time is spent.
    m_env.clock().advance(OnlinePlaySession::kWebPageTimeLimit);
    m_env.mainLoop().runUntilIdle();
    EXPECT_EQ(m_status, 1);
    EXPECT_NE(m_session->failure().find("offered none of the video's length"), std::string::npos) << m_session->failure();
}

// The edge cases, as their names say, sit on either side of a five percent length tolerance: one
// just within it plays, one just beyond it does not.
INSTANTIATE_TEST_SUITE_P(Pages, OnlineWebFallbackTest,
    ::testing::Values(WebFallbackCase { "WithinFivePercent", "WebEdge0100", true }, WebFallbackCase { "AdvertisementThenVideo", "WebPlayAd02", true },
        WebFallbackCase { "JustBeyondFivePercent", "WebEdge0102", false }, WebFallbackCase { "NeverTheRightLength", "WebNoMatch1", false }),
    [](const auto& info) { return info.param.name; });

// An ID the server does not know ends the run with status 1, a failure text, and an "error" line
// last.
TEST_F(OnlinePlayTest, AnUnknownVideoFails)
{
    start("nonexistent");
    ASSERT_TRUE(waitFor([&] { return m_status.has_value(); }));
    EXPECT_EQ(m_status, 1);
    EXPECT_FALSE(m_session->failure().empty());
    EXPECT_EQ(lines().back()["event"], "error");
}

} // namespace
} // namespace kinora::testing
