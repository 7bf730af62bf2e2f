/*
 * Runs the command-line tool in process against the simulated service and checks both what it
 * prints and which feed requests it sends. The fixture's run puts the test home and the service
 * URL in front of every argument list and captures exit status, standard output and standard
 * error. Its json helper adds --json, expects status 0 and parses the output. Tests cover the
 * feed, search, video, comments, related and channel commands, the JSON field names and types
 * shared across them, and how bad input is refused.
 */
#include "tests/service/ServiceTestSupport.h"

#include "app/commands/KinoraCommandLine.h"
#include "service/YCStringUtil.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kinora::testing {
namespace {

// Exit status and everything the command wrote to each stream.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class FeedCommandsTest : public ServiceTest {
protected:
    Outcome run(std::vector<std::string> arguments)
    {
        // Prepended so every command uses the test's home and talks only to the simulated server;
        // arguments are taken by value, so the caller's list is untouched.
        arguments.insert(arguments.begin(), { "--home", environment.home().string(), "--service", server().baseUrl() });
        KinoraCommandLine commandLine;
        std::ostringstream out, err;
        const int status = commandLine.run(arguments, out, err);
        return { status, out.str(), err.str() };
    }

    nlohmann::json json(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "--json");
        const auto outcome = run(std::move(arguments));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Parsing with exceptions off yields a discarded value on bad output, so the test fails on
        // its checks instead of throwing.
        return nlohmann::json::parse(outcome.out, nullptr, false);
    }

    // Top-level names only, to compare an entry's field set exactly.
    static std::set<std::string> keys(const nlohmann::json& object)
    {
        std::set<std::string> names;
        for (const auto& [name, value] : object.items())
            names.insert(name);
        return names;
    }
};

TEST_F(FeedCommandsTest, FeedAsJsonNamesEveryVideoField)
{
    // Two pages of three give six entries.
    const auto document = json({ "feed", "most_viewed", "--page-size", "3", "--pages", "2" });
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document["kind"], "video");
    ASSERT_EQ(document["entries"].size(), 6u);
    EXPECT_TRUE(document["hasMore"].get<bool>());
    // A totalCount above six agrees with hasMore.
    EXPECT_GT(document["totalCount"].get<int>(), 6);
    const std::set<std::string> videoFields { "videoID", "title", "author", "userID", "duration", "durationSeconds", "views", "viewCount",
        "likeCount", "dislikeCount", "uploaded", "uploadDate", "thumbnail", "commentsURL" };
    for (const auto& entry : document["entries"]) {
        EXPECT_EQ(keys(entry), videoFields);
        // Video IDs are 11 characters.
        EXPECT_EQ(entry["videoID"].get<std::string>().size(), 11u);
        EXPECT_NE(entry["views"].get<std::string>().find(" views"), std::string::npos);
        const auto seconds = entry["durationSeconds"].get<std::int64_t>();
        const std::string duration = entry["duration"];
        // The duration text ends with the seconds padded to two digits: a 125-second video has 125
        // % 60 = 5, so it must end in "05".
        EXPECT_EQ(duration.substr(duration.size() - 2), (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60));
    }

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/most_viewed");
    // The first page sends no start-index; the second starts at 1 + 3 = 4.
    EXPECT_EQ(requests[0].query, "max-results=3");
    EXPECT_TRUE(hasParameter(requests[1], "start-index=4")) << requests[1].query;
}

TEST_F(FeedCommandsTest, FeedAsATable)
{
    // Table output, the default without --json.
    const auto outcome = run({ "feed", "featured", "--region", "Germany", "--time", "this_week", "--page-size", "2" });
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string header;
    std::getline(lines, header);
    // rfind at position 0 can match only at the start, so the header must begin with "ID".
    EXPECT_EQ(header.rfind("ID", 0), 0u);
    EXPECT_NE(header.find("Title"), std::string::npos);
    std::string row;
    std::getline(lines, row);
    EXPECT_NE(row.find(" views"), std::string::npos);
    // The footer reports how many entries were shown out of the total.
    EXPECT_NE(outcome.out.find("2 entries of "), std::string::npos);

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The region name becomes the code DE as a path segment, and featured maps to the
    // recently_featured feed.
    EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/DE/recently_featured");
    EXPECT_EQ(requests[0].query, "time=this_week&max-results=2");
}

TEST_F(FeedCommandsTest, SearchParameters)
{
    // The space in the search text is sent as %20, and 24 is the page size when none is given;
    // channel search sends only the text and the page size.
    const struct {
        std::vector<std::string> arguments;
        std::string path;
        std::string query;
    } cases[] = {
        // The default duration sends no parameter.
        { { "search", "cat videos" }, "/feeds/api/videos", "q=cat%20videos&time=all_time&orderby=relevance&max-results=24" },
        { { "search", "cat", "--order", "viewCount", "--time", "today", "--duration", "medium" }, "/feeds/api/videos",
            "q=cat&time=today&orderby=viewCount&duration=medium&max-results=24" },
        { { "search", "Kitten", "--channels", "--page-size", "5" }, "/feeds/api/channels", "q=Kitten&max-results=5" },
    };
    for (const auto& c : cases) {
        server().clearRequests();
        // Each case runs with --json; the checks look at the requests alone.
        auto arguments = c.arguments;
        arguments.insert(arguments.begin(), "--json");
        const auto outcome = run(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const auto requests = feedRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].query, c.query);
    }
    const auto channels = json({ "search", "Kitten", "--channels" });
    EXPECT_EQ(channels["kind"], "channel");
    ASSERT_FALSE(channels["entries"].empty());
    EXPECT_EQ(keys(channels["entries"][0]), (std::set<std::string> { "title", "userID", "description", "uploadCount", "uploads", "subscribers",
                                                "subscriberCount", "views", "viewCount", "thumbnail" }));
    EXPECT_FALSE(channels["entries"][0]["userID"].get<std::string>().empty());
}

TEST_F(FeedCommandsTest, VideoCommentsRelatedAndChannel)
{
    const std::string id = firstVideoID();
    const auto video = json({ "video", id });
    ASSERT_EQ(video["entries"].size(), 1u);
    EXPECT_EQ(video["entries"][0]["videoID"], id);
    // A single video comes back as a one-entry result with totalCount 1 and no more pages.
    EXPECT_EQ(video["totalCount"], 1);
    EXPECT_FALSE(video["hasMore"].get<bool>());

    server().clearRequests();
    const auto comments = json({ "comments", id, "--page-size", "4" });
    EXPECT_EQ(comments["kind"], "comment");
    ASSERT_FALSE(comments["entries"].empty());
    EXPECT_EQ(keys(comments["entries"][0]), (std::set<std::string> { "author", "userID", "text", "published", "age", "commentID" }));
    auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The comments feed is the second of the command's two requests.
    EXPECT_EQ(requests[1].path, "/feeds/api/videos/" + id + "/comments");
    // Signed out, comments come from the anonymous configuration.
    EXPECT_EQ(requests[1].header("X-GData-Key"), "");

    const auto related = json({ "related", id, "--page-size", "2" });
    EXPECT_EQ(related["entries"].size(), 2u);

    std::string user;
    server().withCatalogue([&](const sim::Catalogue& catalogue) { user = catalogue.videos().front().uploader; });
    server().clearRequests();
    const auto profile = json({ "channel", user });
    EXPECT_EQ(profile["kind"], "profile");
    EXPECT_EQ(profile["entries"][0]["userID"], user);
    const auto playlists = json({ "channel", user, "playlists" });
    EXPECT_EQ(playlists["kind"], "playlist");
    const auto activity = json({ "channel", user, "activity", "--page-size", "50" });
    EXPECT_EQ(activity["kind"], "activity");
    // The activity list leaves out subscription events.
    for (const auto& entry : activity["entries"])
        EXPECT_NE(entry["type"], "user_subscription_added");
    requests = feedRequests();
    // Three requests, one per command: the profile with no query, its playlists, and the events
    // feed filtered by author with inline entries.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/feeds/api/users/" + user);
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[1].path, "/feeds/api/users/" + user + "/playlists");
    EXPECT_EQ(requests[2].path, "/feeds/api/events");
    EXPECT_EQ(requests[2].query, "author=" + user + "&inline=true&max-results=50");
    // Activity needs the account's authorization where there is one: the developer key goes along.
    EXPECT_NE(requests[2].header("X-GData-Key"), "");
}

TEST_F(FeedCommandsTest, BadInputFailsWithOneLine)
{
    // Rejected input exits with 2, while the 404, 401 and unknown-user cases, which need the
    // service's answer, exit with 1. A control character in an argument is echoed escaped inside
    // quotes, keeping the message on one line. An empty expected message matches anything, so the
    // unknown user's uploads case checks only the status and the shape.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        { { "feed", "nonsense" }, 2, "unknown feed" },
        { { "feed", "featured", "--time", "yesterday" }, 2, "unknown time" },
        { { "feed", "featured", "--region", "Atlantis" }, 2, "region" },
        { { "feed", "featured", "--page-size", "0" }, 2, "--page-size" },
        { { "feed", "https://example.com/feeds/api/videos" }, 2, "unknown feed" },
        { { "search", "x", "--order", "loudest" }, 2, "unknown order" },
        { { "search", "x", "--duration", "eternal" }, 2, "unknown duration" },
        { { "video", "../../etc" }, 2, "is neither a video ID nor a video link" },
        { { "comments", "https://example.com/watch?v=../../etc" }, 2, "is neither a video ID nor a video link" },
        { { "video", "\x1b[31m" }, 2, "kinora: \"\\x1b[31m\" is neither a video ID nor a video link\n" },
        // An empty search is refused before anything is asked of the service.
        { { "search", "" }, 2, "kinora: the search text is empty\n" },
        { { "search", "   " }, 2, "kinora: the search text is empty\n" },
        { { "search", " \t", "--channels" }, 2, "kinora: the search text is empty\n" },
        { { "feed", "featured", "--page-size", "many" }, 2, "--page-size: must be a number from 1 to 50, not \"many\"" },
        { { "channel", "a/b" }, 2, "is not a user ID" },
        { { "channel", "someone", "friends" }, 2, "unknown channel list" },
        { { "video", "zzzzzzzzzzz" }, 1, "404" },
        { { "channel", "nobody-at-all", "uploads" }, 1, "" },
        // The user's own feeds need a signed-in account.
        { { "feed", "/feeds/api/users/default/favorites" }, 1, "401" },
    };
    // Every failure, whatever its status, starts with "kinora: ", is one line, names the problem
    // and prints nothing on standard output.
    for (const auto& c : cases) {
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.front() << " " << c.arguments.back();
        EXPECT_EQ(outcome.err.rfind("kinora: ", 0), 0u) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(FeedCommandsTest, RefusedInputSendsNothing)
{
    // The log is cleared first, so any request from these refused commands would show.
    server().clearRequests();
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "search", "" }, { "search", "  " }, { "video", "../../etc" }, { "related", "abc" } })
        EXPECT_EQ(run(arguments).status, 2) << ::testing::PrintToString(arguments);
    // No feed request at all reached the server from the four refused commands.
    EXPECT_TRUE(feedRequests().empty());
}

// Regions by name or by code, in any case.
TEST_F(FeedCommandsTest, RegionsByNameOrCode)
{
    // Each spelling must produce exactly one request on the DE path.
    for (const char* region : { "Germany", "DE", "de", "germany" }) {
        server().clearRequests();
        ASSERT_EQ(run({ "--json", "feed", "top_rated", "--region", region, "--page-size", "1" }).status, 0) << region;
        const auto requests = feedRequests();
        ASSERT_EQ(requests.size(), 1u) << region;
        EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/DE/top_rated") << region;
    }
}

// A video is named by its ID or by any link the application takes for a video link.
TEST_F(FeedCommandsTest, VideosByIDOrLink)
{
    const std::string id = firstVideoID();
    // The bare ID, a watch link with an extra parameter, and a link with the ID as its path; the
    // links use the simulator's base URL.
    for (const std::string& argument : { id, server().baseUrl() + "/watch?v=" + id + "&feature=share", server().baseUrl() + "/" + id }) {
        const auto video = json({ "video", argument });
        ASSERT_EQ(video["entries"].size(), 1u) << argument;
        EXPECT_EQ(video["entries"][0]["videoID"], id) << argument;
    }
}

// Across the commands a field has one name and one type: counts are numbers beside their
// display text, the user ID is "userID", and dates are ISO 8601 beside their display text.
TEST_F(FeedCommandsTest, OneNameAndOneTypePerField)
{
    const std::string id = firstVideoID();
    std::string user;
    server().withCatalogue([&](const sim::Catalogue& catalogue) { user = catalogue.videos().front().uploader; });
    const std::vector<std::vector<std::string>> commands {
        { "feed", "most_viewed", "--page-size", "5" }, { "search", "Kitten", "--channels", "--page-size", "5" }, { "video", id },
        { "comments", id, "--page-size", "5" }, { "channel", user }, { "channel", user, "playlists" },
        { "channel", user, "activity", "--page-size", "10" },
    };
    std::map<std::string, std::set<std::string>> typesOfField;
    // Recurses into nested objects but not arrays, recording the types seen for each field name.
    // Nulls are skipped so an optional field is not counted with a second type. Integers are told
    // apart from other numbers because type_name reports both as "number".
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& object) {
        for (const auto& [name, value] : object.items()) {
            if (value.is_null())
                continue;
            typesOfField[name].insert(value.is_number_integer() ? "integer" : value.type_name());
            if (value.is_object())
                collect(value);
        }
    };
    std::set<std::string> kinds;
    for (const auto& command : commands) {
        const auto document = json(command);
        ASSERT_FALSE(document["entries"].empty()) << ::testing::PrintToString(command);
        kinds.insert(document["kind"].get<std::string>());
        for (const auto& entry : document["entries"]) {
            collect(entry);
            if (entry.contains("userID"))
                continue;
            // Every kind of entry that has a user names it "userID"; playlists and
            // activities name none of their own.
            EXPECT_TRUE(document["kind"] == "playlist" || document["kind"] == "activity") << entry.dump();
        }
    }
    // All six kinds must appear, so every entry shape is collected.
    EXPECT_EQ(kinds, (std::set<std::string> { "video", "channel", "comment", "profile", "playlist", "activity" }));
    for (const auto& [name, types] : typesOfField)
        EXPECT_EQ(types.size(), 1u) << name << ": " << ::testing::PrintToString(types);
    // These names must not appear in any entry.
    for (const char* gone : { "authorID", "userName", "username", "likes", "dislikes" })
        EXPECT_FALSE(typesOfField.contains(gone)) << gone;
    for (const char* count : { "viewCount", "subscriberCount", "uploadCount", "videoCount", "likeCount", "durationSeconds" })
        EXPECT_EQ(typesOfField[count], (std::set<std::string> { "integer" })) << count;
    for (const char* text : { "views", "subscribers", "uploads", "age", "uploadDate", "videoCountText" })
        EXPECT_EQ(typesOfField[text], (std::set<std::string> { "string" })) << text;

    // Dates are absolute, with the relative display text beside them.
    const std::regex iso(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)");
    const auto comment = json({ "comments", id, "--page-size", "1" })["entries"][0];
    EXPECT_TRUE(std::regex_match(comment["published"].get<std::string>(), iso)) << comment["published"];
    EXPECT_NE(comment["age"].get<std::string>().find("ago"), std::string::npos) << comment["age"];
    const auto video = json({ "video", id })["entries"][0];
    EXPECT_TRUE(std::regex_match(video["uploaded"].get<std::string>(), iso)) << video["uploaded"];
    const auto channel = json({ "search", "Kitten", "--channels", "--page-size", "1" })["entries"][0];
    // The display text must be the numeric count run through the application's decimal formatter.
    EXPECT_EQ(YCStringUtil::formatByDecimalStyle(channel["subscriberCount"].get<std::int64_t>()), channel["subscribers"]);
}

} // namespace
} // namespace kinora::testing
