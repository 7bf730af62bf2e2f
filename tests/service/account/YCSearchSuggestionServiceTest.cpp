/*
 * Tests YCSearchSuggestionService: how it parses suggestion answers, how it builds the request
 * address, and how delivery to its delegate behaves against sim::Server. The server's dripAnswers
 * and holdAnswers slow or stop answers on /complete/search. This lets the tests reach the time
 * limit, destroy the service mid-request and keep two requests in flight at once. A delivery
 * reaches the delegate only when the main loop runs, so tests wait for fetchesInFlight() to reach
 * zero and then run the loop until idle before checking what Recorder received.
 */
#include "service/YCSearchSuggestionService.h"

#include "core/ServiceEndpoints.h"
#include "tests/support/AppEnvironment.h"
#include "tests/support/Wait.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using kinora::YCSearchSuggestionService;

// An answer counts only if it is a call wrapped around a JSON array whose element 1 is a list of
// lists, each starting with text; the result is those first elements, and anything else yields
// nullopt. An empty list gives an empty vector, not nullopt. Extra items inside a suggestion or
// after element 1 are ignored, and a "(" inside a string does not confuse the unwrapping.
TEST(YCSearchSuggestionService, ParsesOnlyScriptWrappedArrays)
{
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string answer;
        std::optional<List> expected;
    };
    const std::vector<Case> cases {
        { "wrapped", R"(window.google.ac.h(["abc",[["abc def",0],["abcd",0,[131]]],{"k":1}]))", List { "abc def", "abcd" } },
        { "no suggestions", R"(cb(["zzz",[]]))", List {} },
        { "a parenthesis inside", R"(f(["(a",[["(a) b",0]]]))", List { "(a) b" } },
        { "plain JSON", R"(["abc",[["abc def",0]]])", std::nullopt },
        { "plain JSON with a parenthesis", R"(["a(",[["abc def",0]]])", std::nullopt },
        { "truncated", R"(window.google.ac.h(["abc",[["abc def",0],["ab)", std::nullopt },
        { "HTML", "<!DOCTYPE html><html><head><title>Error (404)</title></head><body></body></html>", std::nullopt },
        { "empty", "", std::nullopt },
        { "only the call", "f()", std::nullopt },
        { "no element 1", R"(f(["abc"]))", std::nullopt },
        { "element 1 not a list", R"(f(["abc",{"a":1}]))", std::nullopt },
        { "a suggestion that is not a list", R"(f(["abc",["abc def"]]))", std::nullopt },
        { "a suggestion that is not text", R"(f(["abc",[[12,0]]]))", std::nullopt },
        { "an object", R"(f({"1":[["a",0]]}))", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCSearchSuggestionService::parseSuggestions(c.answer), c.expected) << c.name;
}

TEST(YCSearchSuggestionService, AddressTrimsAndEncodes)
{
    // A default-constructed ServiceEndpoints, so the address uses the built-in suggestion host
    // rather than a server override.
    kinora::ServiceEndpoints endpoints;
    kinora::ServiceEndpoints::setCurrent(endpoints);
    // Whitespace-only text leaves q empty; otherwise the text is trimmed and percent-encoded, so
    // "\t cats & dogs\n" becomes cats%20%26%20dogs.
    EXPECT_EQ(YCSearchSuggestionService::suggestionURL("   \n "), "http://suggestqueries.google.com/complete/search?client=youtube&ds=yt&q=");
    EXPECT_EQ(YCSearchSuggestionService::suggestionURL("\t cats & dogs\n"),
        "http://suggestqueries.google.com/complete/search?client=youtube&ds=yt&q=cats%20%26%20dogs");
}

namespace {

// Keeps each list the service hands to the delegate, one entry per delivery.
class Recorder final : public kinora::KNSearchSuggestionServiceDelegate {
public:
    void didReceiveSuggestions(const std::vector<std::string>& suggestions) override { received.push_back(suggestions); }
    std::vector<std::vector<std::string>> received;
};

} // namespace

TEST(YCSearchSuggestionService, DeliversOnTheMainThreadFromTheStandIn)
{
    kinora::testing::AppEnvironment environment;
    sim::Server server;
    ASSERT_TRUE(server.start().ok());
    kinora::ServiceEndpoints::setCurrent(*kinora::ServiceEndpoints::withOverride(server.baseUrl()));

    std::string prefix;
    server.withCatalogue([&](const sim::Catalogue& catalogue) { prefix = catalogue.videos().front().title.substr(0, 3); });
    auto recorder = std::make_shared<Recorder>();
    YCSearchSuggestionService service(recorder);
    // The padding around the prefix is trimmed before the request, as the address test shows.
    service.loadSuggestionSearch("  " + prefix + " ");
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return !recorder->received.empty(); }, std::chrono::seconds(10)));
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_FALSE(recorder->received[0].empty());
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/complete/search");

    // An answer for a delegate that has gone is dropped.
    std::weak_ptr<Recorder> gone = recorder;
    // Once this fetch has ended, gone must have expired, so the service keeps no strong reference
    // to its delegate past that point.
    recorder.reset();
    service.loadSuggestionSearch(prefix);
    // Waiting for no fetches in flight and then for an idle loop lets any queued delivery run; it
    // must find the delegate gone and do nothing.
    ASSERT_TRUE(environment.mainLoop().runUntil([] { return YCSearchSuggestionService::fetchesInFlight() == 0; }, std::chrono::seconds(10)));
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(gone.expired());
    kinora::ServiceEndpoints::setCurrent({});
}

namespace {

// The stand-in with every endpoint pointed at it, answers to suggestions dripping.
class DrippingSuggestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        kinora::ServiceEndpoints::setCurrent(*kinora::ServiceEndpoints::withOverride(server.baseUrl()));
        // Answers on /complete/search are dripped, so a suggestion request stays open until
        // something else ends it.
        server.dripAnswers("/complete/search");
    }
    void TearDown() override { kinora::ServiceEndpoints::setCurrent({}); }

    bool suggestionsRequested() const
    {
        const auto requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& request) { return request.path == "/complete/search"; });
    }

    kinora::testing::AppEnvironment environment;
    sim::Server server;
};

TEST_F(DrippingSuggestions, TheRequestEndsAtItsTimeLimitWithNothing)
{
    auto recorder = std::make_shared<Recorder>();
    YCSearchSuggestionService service(recorder);
    // A one-second limit ends the dripping request; the 20-second wait below only bounds the test.
    service.setTimeLimit(std::chrono::seconds(1));
    service.loadSuggestionSearch("abc");
    ASSERT_TRUE(environment.mainLoop().runUntil([] { return YCSearchSuggestionService::fetchesInFlight() == 0; }, std::chrono::seconds(20)));
    environment.mainLoop().runUntilIdle();
    // A request cut off by its limit delivers nothing, not even an empty list.
    EXPECT_TRUE(recorder->received.empty());
}

TEST_F(DrippingSuggestions, DestroyingTheServiceStopsItsRequest)
{
    auto recorder = std::make_shared<Recorder>();
    auto service = std::make_unique<YCSearchSuggestionService>(recorder);
    service->loadSuggestionSearch("abc");
    // Waits until the request has reached the server, so the stop acts on a request that is still
    // open.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return suggestionsRequested(); }));
    // The default limit is far away: only the stop can end the request now.
    service.reset();
    // The count is zero right after destruction, before the loop runs, so the request is stopped
    // within the destructor itself.
    EXPECT_EQ(YCSearchSuggestionService::fetchesInFlight(), 0);
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(recorder->received.empty());
}

} // namespace

namespace {

// The stand-in's first video title, lower-cased as its suggestions are.
std::string titlePrefix(sim::Server& server, std::size_t length)
{
    std::string title;
    server.withCatalogue([&](const sim::Catalogue& catalogue) { title = catalogue.videos().front().title; });
    std::string prefix;
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values.
    for (char c : title.substr(0, length))
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return prefix;
}

class SupersededSuggestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        kinora::ServiceEndpoints::setCurrent(*kinora::ServiceEndpoints::withOverride(server.baseUrl()));
    }
    void TearDown() override
    {
        // Releases held answers so that no request is left waiting on the server after the test,
        // even one that stopped early.
        server.releaseHeldAnswers();
        kinora::ServiceEndpoints::setCurrent({});
    }

    kinora::testing::AppEnvironment environment;
    sim::Server server;
};

TEST_F(SupersededSuggestions, OnlyTheNewestOfHeldRequestsIsDelivered)
{
    // One and three lowercase characters of the same title; a title starting "Abc" gives "a" and
    // "abc", and only suggestions for the longer prefix all contain "abc".
    const auto shorter = titlePrefix(server, 1);
    const auto longer = titlePrefix(server, 3);
    auto recorder = std::make_shared<Recorder>();
    YCSearchSuggestionService service(recorder);
    server.holdAnswers("/complete/search");
    service.loadSuggestionSearch(shorter);
    // The first request must be held before the second starts, so both are in flight when the
    // answers are released.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return server.heldAnswerCount() >= 1; }));
    service.loadSuggestionSearch(longer);
    // The newer request reaches the server too before anything is let go.
    ASSERT_TRUE(kinora::testing::waitUntil([&] {
        const auto requests = server.requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/complete/search"; }) >= 2;
    }));
    server.releaseHeldAnswers();
    ASSERT_TRUE(environment.mainLoop().runUntil([] { return YCSearchSuggestionService::fetchesInFlight() == 0; }, std::chrono::seconds(20)));
    environment.mainLoop().runUntilIdle();
    // Exactly one delivery arrives, and every suggestion in it contains the longer prefix, so it
    // is the newer request's answer.
    ASSERT_EQ(recorder->received.size(), 1u);
    ASSERT_FALSE(recorder->received[0].empty());
    for (const auto& suggestion : recorder->received[0])
        EXPECT_NE(suggestion.find(longer), std::string::npos) << suggestion;
}

TEST_F(SupersededSuggestions, AnAnswerWaitingForTheMainThreadIsDroppedOnceANewerRequestStarts)
{
    const auto first = titlePrefix(server, 2);
    auto recorder = std::make_shared<Recorder>();
    YCSearchSuggestionService service(recorder);
    service.loadSuggestionSearch(first);
    // The answer is in, queued for the main thread, which has not run yet.
    ASSERT_TRUE(kinora::testing::waitUntil([] { return YCSearchSuggestionService::fetchesInFlight() == 0; }));
    // From here on answers are held, so the newer request cannot finish before the older, queued
    // answer gets its turn on the main loop.
    server.holdAnswers("/complete/search");
    service.loadSuggestionSearch(first + "zzzz");
    // Running the loop now hands over the older answer, which must be dropped because a newer
    // request has started.
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(recorder->received.empty());
    server.releaseHeldAnswers();
    // Once released, the newer request's answer is delivered.
    ASSERT_TRUE(environment.mainLoop().runUntil([&] { return !recorder->received.empty(); }, std::chrono::seconds(20)));
    environment.mainLoop().runUntilIdle();
    // The newer text has no suggestions: the list is empty, not the older text's list.
    EXPECT_EQ(recorder->received, std::vector<std::vector<std::string>> { {} });
}

} // namespace
