#include "tests/service/ServiceTestSupport.h"

#include "app/commands/KinoraCommandLine.h"

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

namespace kinora::testing {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class FeedCommandsTest : public ServiceTest {
protected:
    Outcome run(std::vector<std::string> arguments)
    {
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
        return nlohmann::json::parse(outcome.out, nullptr, false);
    }

    static std::set<std::string> keys(const nlohmann::json& object)
    {
        std::set<std::string> names;
        for (const auto& [name, value] : object.items())
            names.insert(name);
        return names;
    }
};

bool hasParameter(const sim::RecordedRequest& request, const std::string& pair)
{
    return ("&" + request.query + "&").find("&" + pair + "&") != std::string::npos;
}

TEST_F(FeedCommandsTest, FeedAsJsonNamesEveryVideoField)
{
    const auto document = json({ "feed", "most_viewed", "--page-size", "3", "--pages", "2" });
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document["kind"], "video");
    ASSERT_EQ(document["entries"].size(), 6u);
    EXPECT_TRUE(document["hasMore"].get<bool>());
    EXPECT_GT(document["totalCount"].get<int>(), 6);
    const std::set<std::string> videoFields { "videoID", "title", "author", "authorID", "duration", "durationSeconds", "views", "viewCount",
        "likes", "dislikes", "uploaded", "thumbnail", "commentsURL" };
    for (const auto& entry : document["entries"]) {
        EXPECT_EQ(keys(entry), videoFields);
        EXPECT_EQ(entry["videoID"].get<std::string>().size(), 11u);
        EXPECT_NE(entry["views"].get<std::string>().find(" views"), std::string::npos);
        const auto seconds = entry["durationSeconds"].get<std::int64_t>();
        const std::string duration = entry["duration"];
        EXPECT_EQ(duration.substr(duration.size() - 2), (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60));
    }

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/most_viewed");
    EXPECT_EQ(requests[0].query, "max-results=3");
    EXPECT_TRUE(hasParameter(requests[1], "start-index=4")) << requests[1].query;
}

TEST_F(FeedCommandsTest, FeedAsATable)
{
    const auto outcome = run({ "feed", "featured", "--region", "Germany", "--time", "this_week", "--page-size", "2" });
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("ID", 0), 0u);
    EXPECT_NE(header.find("Title"), std::string::npos);
    std::string row;
    std::getline(lines, row);
    EXPECT_NE(row.find(" views"), std::string::npos);
    EXPECT_NE(outcome.out.find("2 entries of "), std::string::npos);

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/DE/recently_featured");
    EXPECT_EQ(requests[0].query, "time=this_week&max-results=2");
}

TEST_F(FeedCommandsTest, SearchParameters)
{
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
    EXPECT_EQ(keys(channels["entries"][0]),
        (std::set<std::string> { "title", "author", "description", "uploadCount", "uploads", "subscribers", "views", "thumbnail" }));
    EXPECT_FALSE(channels["entries"][0]["author"].get<std::string>().empty());
}

TEST_F(FeedCommandsTest, VideoCommentsRelatedAndChannel)
{
    const std::string id = firstVideoID();
    const auto video = json({ "video", id });
    ASSERT_EQ(video["entries"].size(), 1u);
    EXPECT_EQ(video["entries"][0]["videoID"], id);
    EXPECT_EQ(video["totalCount"], 1);
    EXPECT_FALSE(video["hasMore"].get<bool>());

    server().clearRequests();
    const auto comments = json({ "comments", id, "--page-size", "4" });
    EXPECT_EQ(comments["kind"], "comment");
    ASSERT_FALSE(comments["entries"].empty());
    EXPECT_EQ(keys(comments["entries"][0]), (std::set<std::string> { "author", "authorID", "text", "published", "commentID" }));
    auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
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
    EXPECT_EQ(profile["entries"][0]["userName"], user);
    const auto playlists = json({ "channel", user, "playlists" });
    EXPECT_EQ(playlists["kind"], "playlist");
    const auto activity = json({ "channel", user, "activity", "--page-size", "50" });
    EXPECT_EQ(activity["kind"], "activity");
    for (const auto& entry : activity["entries"])
        EXPECT_NE(entry["type"], "user_subscription_added");
    requests = feedRequests();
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
        { { "video", "../../etc" }, 2, "is not a video ID" },
        { { "channel", "a/b" }, 2, "is not a user ID" },
        { { "channel", "someone", "friends" }, 2, "unknown channel list" },
        { { "video", "zzzzzzzzzzz" }, 1, "404" },
        { { "channel", "nobody-at-all", "uploads" }, 1, "" },
        // The user's own feeds need a signed-in account.
        { { "feed", "/feeds/api/users/default/favorites" }, 1, "401" },
    };
    for (const auto& c : cases) {
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.front() << " " << c.arguments.back();
        EXPECT_EQ(outcome.err.rfind("kinora: ", 0), 0u) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
} // namespace kinora::testing
