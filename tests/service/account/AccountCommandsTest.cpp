/*
 * Runs the kinora command line against the sim server and checks the account commands: argument
 * checks done locally, refusals while signed out, a sign-in, use and sign-out round, session
 * expiry, suggestions, the account feeds and the hiding of cookies. Every run goes through the
 * fixture's kinora(), which builds a new command line with the account commands registered, points
 * it at the test's home and server, and captures the exit status and both output streams. The
 * tests expect status 2 for input refused before any request, 1 for a refusal or failure reported
 * by the account side, and 0 for success.
 */
#include "tests/service/account/AccountTestSupport.h"

#include "app/commands/KinoraCommandLine.h"
#include "service/commands/AccountCommands.h"

#include <sstream>

using namespace kinora;

namespace {

// What one command-line run left behind: its exit status and the text it wrote to standard output
// and to standard error.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class AccountCommandsTest : public kinora::testing::AccountTest {
protected:
    // Arguments come by value, so prepending the global options changes only this copy. A new
    // KinoraCommandLine per call means nothing carries from one run to the next except what lives
    // outside it, such as the home directory and the server.
    Outcome kinora(std::vector<std::string> arguments)
    {
        KinoraCommandLine commandLine;
        registerAccountCommands(commandLine.registry());
        // Global options go before the command name: the test's home directory and the sim
        // server's base URL.
        arguments.insert(arguments.begin(), { "--home", ui.app.home().string(), "--service", server.baseUrl() });
        std::ostringstream out, err;
        const int status = commandLine.run(arguments, out, err);
        // The command line opened the preferences afresh; the test reads them too.
        ui.app.reopenDefaults();
        return { status, out.str(), err.str() };
    }

    std::string someVideo()
    {
        std::string id;
        // An ID that does not read as an option.
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            // Takes the first video in catalogue order whose ID does not begin with '-'; the
            // id.empty() check keeps that first match, and the result stays empty if no video
            // qualifies.
            for (const auto& video : catalogue.videos())
                if (id.empty() && video.id[0] != '-')
                    id = video.id;
        });
        return id;
    }
};

} // namespace

// A video that is not named by an ID or a video link is wrong usage, signed in or not.
TEST_F(AccountCommandsTest, VideoArgumentsAreCheckedLocally)
{
    // Each command is refused with status 2 and the same message naming "x"; command[0] labels
    // which command failed.
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>> {
             { "rate", "x", "like" }, { "comment", "x", "Nice" }, { "add", "x", "favorites" } }) {
        const auto outcome = kinora(command);
        EXPECT_EQ(outcome.status, 2) << command[0];
        EXPECT_EQ(outcome.err, "kinora: \"x\" is neither a video ID nor a video link\n") << command[0];
    }
}

TEST_F(AccountCommandsTest, CommandsThatNeedAnAccountRefuseWhenSignedOut)
{
    const std::string video = someVideo();
    // Every command here needs an account, and the video is a real catalogue ID, so the refusal
    // comes from the missing sign-in rather than from argument checking.
    const std::vector<std::vector<std::string>> commands {
        { "whoami" }, { "subscriptions" }, { "subscriptions", "list" }, { "subscriptions", "add", "someone" }, { "subscriptions", "rm", "someone" },
        { "comment", video, "Nice" }, { "rate", video, "like" }, { "add", video, "favorites" }, { "playlist-new", "Mine" },
    };
    for (const auto& command : commands) {
        const auto outcome = kinora(command);
        EXPECT_EQ(outcome.status, 1) << command[0];
        EXPECT_EQ(outcome.err, "kinora: Login Required: You have to log into your YouTube account first\n") << command[0];
        EXPECT_EQ(outcome.out, "") << command[0];
    }
    // No request for the signed-in user's feed reached the server, so each refusal happened before
    // any account call.
    EXPECT_TRUE(requestsTo("/feeds/api/users/default").empty());
}

TEST_F(AccountCommandsTest, SignInUseTheAccountAndSignOut)
{
    auto signin = kinora({ "signin" });
    ASSERT_EQ(signin.status, 0) << signin.err;
    EXPECT_NE(signin.out.find("Signed in as " + server.defaultUser() + "."), std::string::npos) << signin.out;

    // With --json, whoami prints the profile as a JSON object, which is parsed back here.
    auto whoami = kinora({ "--json", "whoami" });
    ASSERT_EQ(whoami.status, 0) << whoami.err;
    const auto profile = nlohmann::json::parse(whoami.out);
    EXPECT_EQ(profile["userID"], server.defaultUser());
    // The profile's fields, as the feed commands name them: counts as numbers.
    EXPECT_TRUE(profile["subscriberCount"].is_number_integer()) << profile.dump();
    EXPECT_TRUE(profile["subscribers"].is_string()) << profile.dump();

    auto list = kinora({ "--json", "subscriptions" });
    ASSERT_EQ(list.status, 0) << list.err;
    const auto subscriptions = nlohmann::json::parse(list.out)["subscriptions"];
    // The sim server's default user has 60 subscriptions; the first one's userID is used for the
    // remove and add steps below.
    ASSERT_EQ(subscriptions.size(), 60u);
    const std::string first = subscriptions[0]["userID"];
    EXPECT_TRUE(subscriptions[0]["videoCount"].is_number_integer()) << subscriptions[0].dump();

    auto removed = kinora({ "subscriptions", "rm", first });
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "Unsubscribed from " + first + ".\n");
    // Removing the same user a second time fails with status 1, a failure reported by the account
    // side rather than a usage error; adding the user back must then succeed.
    auto notThere = kinora({ "subscriptions", "rm", first });
    EXPECT_EQ(notThere.status, 1);
    auto added = kinora({ "subscriptions", "add", first });
    ASSERT_EQ(added.status, 0) << added.err;

    const auto video = someVideo();
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // Order matters: the playlist "Road trip" is created before the add that names it by title.
    // Built-in lists such as watch_later are echoed by name, while a user playlist is echoed as
    // "the playlist" with its title in quotes.
    const std::vector<Case> writes {
        { { "comment", video, "A fine video" }, "Commented.\n" },
        { { "rate", video, "dislike" }, "Disliked.\n" },
        { { "add", video, "watch_later" }, "Added " + video + " to watch_later.\n" },
        { { "playlist-new", "Road trip" }, "Created the playlist \"Road trip\".\n" },
        { { "add", video, "Road trip" }, "Added " + video + " to the playlist \"Road trip\".\n" },
    };
    for (const auto& write : writes) {
        auto outcome = kinora(write.arguments);
        EXPECT_EQ(outcome.status, 0) << write.arguments[0] << ": " << outcome.err;
        EXPECT_EQ(outcome.out, write.out) << write.arguments[0];
    }
    // A title that matches no playlist gives status 1, not the usage status 2.
    auto noPlaylist = kinora({ "add", video, "No such list" });
    EXPECT_EQ(noPlaylist.status, 1);
    EXPECT_EQ(noPlaylist.err, "kinora: no playlist titled \"No such list\"\n");

    // Input that names nothing is refused before anything is sent.
    server.clearRequests();
    struct Refusal {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Each case exits with status 2. Messages are matched as substrings, which lets the link case
    // check only the shared part of its message. Whitespace-only text counts as empty, and a link
    // whose v parameter holds a path is refused like a bare path.
    const std::vector<Refusal> refusals {
        { { "comment", video, "" }, "kinora: the comment is empty\n" },
        { { "comment", video, "  \n\t " }, "kinora: the comment is empty\n" },
        { { "comment", video, "Hello", "--reply-to", "" }, "kinora: --reply-to needs the ID of the comment to reply to\n" },
        { { "comment", video, "Hello", "--reply-to", " " }, "kinora: --reply-to needs the ID of the comment to reply to\n" },
        { { "comment", "../../etc", "Hello" }, "kinora: \"../../etc\" is neither a video ID nor a video link\n" },
        { { "rate", "abc", "like" }, "kinora: \"abc\" is neither a video ID nor a video link\n" },
        { { "add", "https://example.com/watch?v=../../etc", "favorites" }, "is neither a video ID nor a video link" },
        { { "playlist-new", "   " }, "kinora: Please enter a name.\n" },
    };
    for (const auto& refusal : refusals) {
        auto outcome = kinora(refusal.arguments);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(refusal.arguments);
        EXPECT_NE(outcome.err.find(refusal.err), std::string::npos) << outcome.err;
    }
    // front() is read only when the check fails, because gtest evaluates the streamed message only
    // then, so it is never called on an empty list.
    EXPECT_TRUE(server.requests().empty()) << server.requests().front().path;

    auto signout = kinora({ "signout" });
    ASSERT_EQ(signout.status, 0) << signout.err;
    EXPECT_EQ(signout.out, "Signed out.\n");
    // After sign-out, whoami is refused again with status 1.
    EXPECT_EQ(kinora({ "whoami" }).status, 1);
    // No token ever reached the output.
    for (const auto& request : requestsTo("/o/oauth2/token"))
        EXPECT_EQ(signin.out.find(request.body), std::string::npos);
}

TEST_F(AccountCommandsTest, AnExpiredSessionIsReportedOnce)
{
    // Expiring every token on the server and clearing the request log leaves the stored sign-in in
    // place but no longer accepted.
    ASSERT_EQ(kinora({ "signin" }).status, 0);
    server.expireAllTokens();
    server.clearRequests();
    auto whoami = kinora({ "whoami" });
    EXPECT_EQ(whoami.status, 1);
    EXPECT_EQ(whoami.err, "kinora: The session seems expired.\n");
    // The second run reports Login Required instead of expiry, so the first run dropped the stored
    // session and the expiry message appears only once.
    auto again = kinora({ "whoami" });
    EXPECT_EQ(again.err, "kinora: Login Required: You have to log into your YouTube account first\n");
}

TEST_F(AccountCommandsTest, Suggest)
{
    std::string prefix;
    // The first four characters of the first catalogue video's title, a prefix the test expects
    // suggestions for.
    server.withCatalogue([&](const sim::Catalogue& catalogue) { prefix = catalogue.videos().front().title.substr(0, 4); });
    auto outcome = kinora({ "--json", "suggest", prefix });
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(nlohmann::json::parse(outcome.out)["suggestions"].empty());
}

TEST_F(AccountCommandsTest, AccountListsInTheFeedCommand)
{
    // While signed out, these four account feeds are refused with status 1 and the Login Required
    // message.
    for (const char* name : { "favorites", "watch_later", "history", "subscription_videos" }) {
        auto refused = kinora({ "feed", name });
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_EQ(refused.err, "kinora: Login Required: You have to log into your YouTube account first\n") << name;
    }
    ASSERT_EQ(kinora({ "signin" }).status, 0);
    server.clearRequests();

    struct Case {
        const char* name;
        std::string path;
        std::string kind;
        std::vector<std::string> parameters;
        bool sendsPageSize;
    };
    // Each feed name maps to one path under the default user, the kind of its entries and the
    // query parameters that must appear. watch_later asks for 50 items in reversed position order,
    // the others ask for 24, and history sends no max-results at all.
    const std::vector<Case> cases {
        { "subscription_videos", "/feeds/api/users/default/newsubscriptionvideos", "video", { "max-results=24" }, true },
        { "recommendations", "/feeds/api/users/default/recommendations", "video", { "max-results=24" }, true },
        { "favorites", "/feeds/api/users/default/favorites", "video", { "max-results=24" }, true },
        { "watch_later", "/feeds/api/users/default/watch_later", "video", { "orderby=reversedPosition", "max-results=50" }, true },
        { "playlists", "/feeds/api/users/default/playlists", "playlist", { "max-results=24" }, true },
        { "uploads", "/feeds/api/users/default/uploads", "video", { "max-results=24" }, true },
        { "history", "/feeds/api/users/default/watch_history", "video", {}, false },
    };
    for (const auto& c : cases) {
        // Clearing the log for each case lets requestsTo see only this command's requests, so
        // exactly one request to the path is expected.
        server.clearRequests();
        auto outcome = kinora({ "--json", "feed", c.name });
        ASSERT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
        const auto document = nlohmann::json::parse(outcome.out);
        EXPECT_EQ(document["kind"], c.kind) << c.name;
        EXPECT_FALSE(document["entries"].empty()) << c.name;
        const auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u) << c.name;
        // Parameters are looked up as substrings of the raw query, so their order in it does not
        // matter.
        for (const auto& parameter : c.parameters)
            EXPECT_NE(requests[0].query.find(parameter), std::string::npos) << c.name << ": " << requests[0].query;
        if (!c.sendsPageSize) {
            EXPECT_EQ(requests[0].query.find("max-results"), std::string::npos) << c.name << ": " << requests[0].query;
        }
    }
}

TEST_F(AccountCommandsTest, NoCommandPrintsTheWebSessionsCookies)
{
    // Before sign-in the stored cookie setting reads as unset.
    EXPECT_EQ(kinora({ "settings", "get", "KN_cookies" }).out, "(not set)\n");
    auto signin = kinora({ "signin" });
    ASSERT_EQ(signin.status, 0) << signin.err;
    std::vector<std::string> values;
    for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        values.push_back(cookie.value);
    // At least six cookies exist after sign-in; no output of any run may contain their values.
    ASSERT_GE(values.size(), 6u);

    const std::vector<std::vector<std::string>> commands {
        { "settings", "list" }, { "--json", "settings", "list" }, { "settings", "get", "KN_cookies" },
        { "--json", "settings", "get", "KN_cookies" }, { "whoami" }, { "--json", "whoami" },
    };
    // outcomes[0] is the sign-in, so each command's outcome sits one past its index in commands.
    // For example, index 3 is the plain get of KN_cookies, 4 is its --json form and 1 is the plain
    // settings list.
    std::vector<Outcome> outcomes { signin };
    for (const auto& command : commands) {
        outcomes.push_back(kinora(command));
        EXPECT_EQ(outcomes.back().status, 0) << ::testing::PrintToString(command) << outcomes.back().err;
    }
    // Every output and error text of every run, sign-in included, is searched for every cookie
    // value.
    for (const auto& outcome : outcomes) {
        for (const auto& value : values) {
            EXPECT_EQ(outcome.out.find(value), std::string::npos) << outcome.out;
            EXPECT_EQ(outcome.err.find(value), std::string::npos) << outcome.err;
        }
    }
    EXPECT_EQ(outcomes[3].out, "(set, hidden)\n");
    const auto setting = nlohmann::json::parse(outcomes[4].out);
    // The JSON form reports the setting as set and hidden and has no value key at all.
    EXPECT_EQ(setting["hidden"], true);
    EXPECT_EQ(setting["set"], true);
    EXPECT_FALSE(setting.contains("value"));
    EXPECT_NE(outcomes[1].out.find("(set, hidden)"), std::string::npos);
}
