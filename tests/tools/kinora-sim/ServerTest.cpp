/*
 * Exercises the simulated server over real HTTP on loopback: starting on distinct free ports,
 * stopping and restarting, recording requests, the /_sim control routes, concurrent clients,
 * malformed input, and fault modes that throttle or drip answers. The lifecycle test builds its
 * own Server objects. The other tests use the suite's shared server from SimTest, which is reset
 * before each test, and reach it through httplib clients. Tests that set a whole-server fault
 * (throttling, dripping) start a private Server so the shared one is not disturbed.
 */
#include "SimTestSupport.h"

#include "tests/support/Wait.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

namespace sim::testing {
namespace {

TEST(ServerLifecycleTest, StartsOnFreePortsStopsAndRestarts)
{
    // Both servers use seed 1, so they build the same catalogue. Each start picks its own free
    // port, which the port inequality below relies on.
    Server first(1), second(1);
    ASSERT_TRUE(first.start().ok());
    ASSERT_TRUE(second.start().ok());
    EXPECT_NE(first.port(), second.port());
    EXPECT_EQ(first.baseUrl(), "http://127.0.0.1:" + std::to_string(first.port()));
    EXPECT_FALSE(first.start().ok()); // already running

    // Same seed, same catalogue; only the links' port differs.
    const AtomDocument a(httplib::Client("127.0.0.1", first.port()).Get("/feeds/api/standardfeeds/top_rated")->body);
    const AtomDocument b(httplib::Client("127.0.0.1", second.port()).Get("/feeds/api/standardfeeds/top_rated")->body);
    // This guards the equality below from passing when both id lists are empty.
    EXPECT_FALSE(a.values("//yt:videoid").empty());
    EXPECT_EQ(a.values("//yt:videoid"), b.values("//yt:videoid"));
    first.stop();
    EXPECT_FALSE(first.isRunning());
    // After stop nothing listens on the port, so Get returns an empty result, which converts to
    // false.
    EXPECT_FALSE(httplib::Client("127.0.0.1", first.port()).Get("/"));
    // A stopped server can be started again and must answer the root with 200.
    ASSERT_TRUE(first.start().ok());
    EXPECT_EQ(httplib::Client("127.0.0.1", first.port()).Get("/")->status, 200);

    // An option pointing at a path that does not exist makes start fail instead of serving.
    Server missing(ServerOptions { 1, "/nonexistent-kinora-sim", 4 });
    EXPECT_FALSE(missing.start().ok());
}

using ServerTest = SimTest;

// Only the POST to a service route is recorded. The GET of /_sim/catalogue is a control route and
// leaves no record.
TEST_F(ServerTest, RecordsWhatWentOverTheWire)
{
    auto http = client();
    http.Post("/feeds/api/videos/x/comments?alt=atom", { { "GData-Version", "2.0" }, { "X-GData-Key", "key=abc" } }, "<entry/>", "application/atom+xml");
    http.Get("/_sim/catalogue");
    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u); // control routes are not recorded
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    // The recorded path excludes the query string, which is kept separately without the leading
    // question mark.
    EXPECT_EQ(request.path, "/feeds/api/videos/x/comments");
    EXPECT_EQ(request.query, "alt=atom");
    // The header was sent as GData-Version, so this lower-case lookup shows that header names
    // match regardless of case.
    EXPECT_EQ(request.header("gdata-version"), "2.0");
    EXPECT_EQ(request.header("X-GData-Key"), "key=abc");
    EXPECT_EQ(request.body, "<entry/>");

    // The same log is served as JSON through /_sim/requests. Reading it is itself a control route,
    // so the count stays at one.
    const auto json = nlohmann::json::parse(http.Get("/_sim/requests")->body);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["path"], "/feeds/api/videos/x/comments");
    server().clearRequests();
    EXPECT_TRUE(server().requests().empty());
}

// POST /_sim/token mints a bearer token, and a playlist create changes the count read with it.
// /_sim/reset must then undo the catalogue write, drop faults and invalidate the token.
TEST_F(ServerTest, ControlRoutesResetStateAndSetFaults)
{
    auto http = client();
    const auto token = nlohmann::json::parse(http.Post("/_sim/token", "", "text/plain")->body)["access_token"].get<std::string>();
    const auto playlists = "/feeds/api/users/default/playlists";
    // When the request is refused the body is not a feed, so value returns an empty string; the
    // check after reset relies on this.
    const auto countOf = [&] { return AtomDocument(http.Get(playlists, bearer(token))->body).value("//openSearch:totalResults"); };
    const auto before = countOf();
    // The Atom entry carries a kind category marking it as a playlist. Only the resulting count
    // change is checked.
    http.Post(playlists, bearer(token),
        "<entry xmlns='http://www.w3.org/2005/Atom'><category scheme='http://schemas.google.com/g/2005#kind' term='http://gdata.youtube.com/schemas/2007#playlist'/><title>New</title></entry>",
        "application/atom+xml");
    EXPECT_NE(countOf(), before);

    const auto id = example("playable");
    // A fault scoped to one video makes that video's stream answer with the given status.
    EXPECT_EQ(http.Post("/_sim/faults", nlohmann::json { { "video", id }, { "status", 500 } }.dump(), "application/json")->status, 200);
    // streamUrl gives an absolute address; local strips the base so this client can fetch the
    // path.
    EXPECT_EQ(http.Get(local(server().streamUrl(id, 18)))->status, 500);
    // A non-numeric status or JSON that does not parse is rejected with 400 rather than installed.
    EXPECT_EQ(http.Post("/_sim/faults", R"({"status":"teapot"})", "application/json")->status, 400);
    EXPECT_EQ(http.Post("/_sim/faults", "{", "application/json")->status, 400);

    EXPECT_EQ(http.Post("/_sim/reset", "", "text/plain")->status, 200);
    // With the fault gone, the stream honours a byte range again and answers 206 Partial Content.
    EXPECT_EQ(http.Get(local(server().streamUrl(id, 18)), { { "Range", "bytes=0-9" } })->status, 206);
    EXPECT_EQ(http.Get(playlists, bearer(token))->status, 401); // tokens are gone too
    EXPECT_EQ(countOf(), std::string());
    // issueAccessToken mints a token directly on the server object. The count read with it equals
    // the one from before the create, so reset discarded the created playlist.
    const auto fresh = server().issueAccessToken();
    EXPECT_EQ(AtomDocument(http.Get(playlists, bearer(fresh))->body).value("//openSearch:totalResults"), before);
}

// Eight threads each send fifteen requests. Each request goes, by (i + t) % 3, to a search page, a
// standard feed or a stream; for example t = 1, i = 2 gives 0, a search with start-index 3. The
// Range header goes on every request, so feeds may answer 200 and the stream 206. A missing
// response or any other status counts as a failure.
TEST_F(ServerTest, ConcurrentClientsAllGetAnswers)
{
    const auto id = example("playable");
    const auto stream = local(server().streamUrl(id, 18));
    // The counter is atomic because every thread increments it.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread opens its own client instead of sharing one.
            httplib::Client http("127.0.0.1", server().port());
            for (int i = 0; i < 15; ++i) {
                const auto path = (i + t) % 3 == 0 ? "/feeds/api/videos?q=a&start-index=" + std::to_string(i + 1)
                    : (i + t) % 3 == 1                ? std::string("/feeds/api/standardfeeds/US/most_viewed")
                                                      : stream;
                auto response = http.Get(path, { { "Range", "bytes=0-65535" } });
                if (!response || (response->status != 200 && response->status != 206))
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

// Oversized input gets a specific status: a 4000-character path draws 414, and a 2 MiB body (2 <<
// 20 = 2097152 bytes) draws 413.
TEST_F(ServerTest, HostileInputIsAnsweredNotFatal)
{
    auto http = client();
    EXPECT_EQ(http.Get("/feeds/api/" + std::string(4000, 'a'))->status, 414);
    EXPECT_EQ(http.Post("/feeds/api/users/default/playlists", std::string(2 << 20, 'x'), "application/atom+xml")->status, 413);
    const std::vector<std::string> paths {
        "/feeds/api/", "/feeds/api//", "/feeds/api/users/", "/feeds/api/users/default/favorites/extra/deep", "/feeds/api/videos/%00",
        "/get_video_info", "/videoplayback", "/videoplayback?id=&itag=99999999999", "/vi//default.jpg", "/i/x", "/watch",
        "/complete/search?q=%", "/o/oauth2/auth", "/signin?next=//evil.example/", "/feeds/api/events?author=,,,",
        "/feeds/api/videos?max-results=99999999999999999999",
    };
    for (const auto& path : paths) {
        auto response = http.Get(path);
        // ASSERT ends the test on a dropped connection, because the status check below would
        // otherwise dereference an empty result.
        ASSERT_TRUE(response) << path;
        EXPECT_LT(response->status, 500) << path;
    }
    // A next value starting with // names another host. The redirect ignores it and goes to the
    // server's own root instead.
    EXPECT_EQ(http.Get("/signin?next=//evil.example/")->get_header_value("Location"), server().baseUrl() + "/");
}

TEST_F(ServerTest, StopEndsAThrottledStreamPromptly)
{
    // A private server takes the global throttle, so the suite's shared server keeps its normal
    // speed.
    Server local(3);
    ASSERT_TRUE(local.start().ok());
    std::string id;
    // Any catalogue video will do. withCatalogue exposes the catalogue only inside the callback,
    // so the id is copied out.
    local.withCatalogue([&](const Catalogue& catalogue) { id = catalogue.videos().front().id; });
    local.setGlobalFault(FaultMode::throttledTo(1024));
    std::atomic<bool> started { false };
    std::thread reader([&] {
        httplib::Client http("127.0.0.1", local.port());
        // The content receiver flags the first chunk and returns true to keep reading. substr
        // turns the absolute stream address into a path.
        http.Get(local.streamUrl(id, 18).substr(local.baseUrl().size()), [&](const char*, std::size_t) {
            started = true;
            return true;
        });
    });
    // stop is called only once bytes flow, so it has to interrupt a transfer in progress rather
    // than race the connection.
    EXPECT_TRUE(kinora::testing::waitUntil([&] { return started.load(); })) << "the stream never started";
    local.stop(); // would take hours if the stream ran to its end
    // join returns only when the Get ends, so a stop that left the stream running would hang here.
    reader.join();
    EXPECT_FALSE(local.isRunning());
}

// dripAnswers makes answers under the /complete/ prefix trickle dots until releaseDrips. The
// reader thread collects the body while this thread checks that bytes arrive but the answer does
// not end.
TEST_F(ServerTest, DrippingAnswersSendDotsUntilReleased)
{
    Server local(3);
    ASSERT_TRUE(local.start().ok());
    local.dripAnswers("/complete/");
    std::atomic<std::size_t> received { 0 };
    std::atomic<bool> finished { false };
    // status and body are written by the reader and read only after join, so they need no atomics.
    int status = 0;
    std::string body;
    std::thread reader([&] {
        httplib::Client http("127.0.0.1", local.port());
        auto answer = http.Get("/complete/search?client=youtube&ds=yt&q=a", [&](const char* data, std::size_t length) {
            body.append(data, length);
            received += length;
            return true;
        });
        // -1 marks a failed request so that it cannot pass as 200.
        status = answer ? answer->status : -1;
        finished = true;
    });
    // More than one byte arrives, and the answer goes on.
    const bool dripping = kinora::testing::waitUntil([&] { return received.load() >= 2; });
    EXPECT_TRUE(dripping);
    EXPECT_FALSE(finished.load());
    local.releaseDrips(); // the answer then ends
    reader.join();
    EXPECT_EQ(status, 200);
    // find_first_not_of returns npos only when the body holds nothing but dots; an empty body also
    // gives npos.
    EXPECT_EQ(body.find_first_not_of('.'), std::string::npos) << body;
    // Other paths answer as usual.
    EXPECT_EQ(httplib::Client("127.0.0.1", local.port()).Get("/more/apps.plist")->status, 200);
}

} // namespace
} // namespace sim::testing
