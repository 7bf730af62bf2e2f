/*
 * Exercises the simulator's feed endpoints over HTTP. Every feed address the client uses must
 * answer a valid Atom feed, and entries of each kind must carry the fields the client reads.
 * Paging and query parameters must behave as asked. Bad parameters and bad writes must give 400
 * with one error element, and default feeds must need an issued token. Entity tags must both
 * revalidate and guard deletes, and posted entries must show up in the matching feed. Test data
 * comes from the catalogue through withCatalogue and tokens from issueAccessToken, and each answer
 * is read with AtomDocument XPath queries.
 */
#include "SimTestSupport.h"

#include <algorithm>
#include <set>

namespace sim::testing {
namespace {

using FeedServiceTest = SimTest;

// The base of the link relations and kind terms, such as #in-reply-to and #user.uploads.
constexpr const char* kSchema = "http://gdata.youtube.com/schemas/2007";

// Wraps inner XML in an Atom entry whose category term names the kind. The service checks this
// kind against the target, so a rating posted to comments is refused.
std::string entryXml(const std::string& kind, const std::string& inner)
{
    return "<?xml version='1.0' encoding='UTF-8'?><entry xmlns='http://www.w3.org/2005/Atom' xmlns:gd='http://schemas.google.com/g/2005'"
           " xmlns:media='http://search.yahoo.com/mrss/' xmlns:yt='http://gdata.youtube.com/schemas/2007'>"
           "<category scheme='http://schemas.google.com/g/2005#kind' term='http://gdata.youtube.com/schemas/2007#"
        + kind + "'/>" + inner + "</entry>";
}

TEST_F(FeedServiceTest, EveryFeedAddressAnswersAnAtomFeed)
{
    const auto user = server().defaultUser();
    std::string video, genre, playlist;
    // Picks a video, a movie genre and one of the default user's playlists, so that every address
    // below names something that exists.
    server().withCatalogue([&](const Catalogue& catalogue) {
        video = catalogue.videos()[5].id;
        genre = catalogue.genres().front().code;
        playlist = catalogue.account(user)->playlists.front();
    });
    const std::string token = server().issueAccessToken();
    const std::vector<std::string> paths {
        "/feeds/api/standardfeeds/on_the_web", "/feeds/api/standardfeeds/US/recently_featured?time=this_week",
        "/feeds/api/standardfeeds/DE/top_rated", "/feeds/api/standardfeeds/JP/most_viewed?time=today",
        "/feeds/api/standardfeeds/most_recent", "/feeds/api/standardfeeds/US/most_popular_Comedy",
        "/feeds/api/users/default/newsubscriptionvideos", "/feeds/api/users/default/recommendations",
        "/feeds/api/charts/movies/trending?paid-content=false&hl=en&movie-genre=" + genre,
        "/feeds/api/videos?q=the&time=all_time&orderby=relevance", "/feeds/api/channels?q=tv",
        "/feeds/api/videos/" + video + "/related", "/feeds/api/users/" + user + "/uploads", "/feeds/api/videos/" + video + "/comments",
        "/feeds/api/playlists/" + playlist, "/feeds/api/users/" + user + "/playlists", "/feeds/api/events?author=" + user + "&inline=true",
        "/feeds/api/users/default/favorites", "/feeds/api/users/default/watch_later?orderby=reversedPosition&max-results=50",
        "/feeds/api/users/default/watch_history", "/feeds/api/users/default/subscriptions",
    };
    auto http = client();
    // Each answer must be atom content that parses, with exactly one feed root, a totalResults
    // value and at least one entry.
    for (const auto& path : paths) {
        auto response = http.Get(path, bearer(token));
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 200) << path;
        EXPECT_NE(response->get_header_value("Content-Type").find("application/atom+xml"), std::string::npos) << path;
        const AtomDocument feed(response->body);
        ASSERT_TRUE(feed.valid()) << path;
        EXPECT_EQ(feed.count("/a:feed"), 1u) << path;
        EXPECT_FALSE(feed.value("/a:feed/openSearch:totalResults").empty()) << path;
        EXPECT_GT(feed.count("/a:feed/a:entry"), 0u) << path;
    }
}

TEST_F(FeedServiceTest, VideoEntriesCarryEveryFieldTheClientReads)
{
    auto response = client().Get("/feeds/api/standardfeeds/top_rated?max-results=5");
    ASSERT_TRUE(response);
    const AtomDocument feed(response->body);
    // The first of five entries, where each listed field must be non-empty.
    const std::string entry = "/a:feed/a:entry[1]";
    const std::vector<std::string> fields {
        "/media:group/yt:videoid", "/a:title", "/media:group/media:thumbnail/@url", "/media:group/media:thumbnail/@width",
        "/media:group/media:credit/@yt:display", "/media:group/media:credit", "/media:group/yt:duration/@seconds",
        "/yt:statistics/@viewCount", "/media:group/media:description", "/media:group/yt:uploaded",
        "/gd:comments/gd:feedLink/@href", "/yt:rating/@numLikes", "/yt:rating/@numDislikes",
    };
    for (const auto& field : fields)
        EXPECT_FALSE(feed.value(entry + field).empty()) << field;
    // At least three thumbnail sizes per entry.
    EXPECT_GE(feed.count(entry + "/media:group/media:thumbnail"), 3u);
    // The comments link is absolute on the server's base and is built from the entry's own video
    // id.
    EXPECT_EQ(feed.value(entry + "/gd:comments/gd:feedLink/@href"),
        server().baseUrl() + "/feeds/api/videos/" + feed.value(entry + "/media:group/yt:videoid") + "/comments");
    EXPECT_EQ(feed.value(entry + "/a:author/a:uri").rfind(server().baseUrl() + "/feeds/api/users/", 0), 0u);
}

TEST_F(FeedServiceTest, OtherEntryKindsCarryTheirFields)
{
    const auto user = server().defaultUser();
    const auto token = server().issueAccessToken();
    struct Case {
        std::string path;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases {
        { "/feeds/api/channels?q=a", { "/media:thumbnail/@url", "/a:author/a:name", "/a:author/a:uri", "/a:summary", "/gd:feedLink/@countHint",
                                         "/yt:channelStatistics/@subscriberCount", "/yt:channelStatistics/@viewCount" } },
        { "/feeds/api/users/default/subscriptions", { "/media:thumbnail/@url", "/a:title", "/yt:username", "/yt:countHint", "/a:link[@rel='edit']/@href" } },
        { "/feeds/api/users/" + user + "/playlists", { "/a:title", "/media:group/media:thumbnail/@url", "/a:author/a:name", "/yt:countHint", "/a:content/@src" } },
        { "/feeds/api/events?inline=true&author=" + user, { "/yt:userEventType", "/a:updated" } },
    };
    auto http = client();
    for (const auto& c : cases) {
        auto response = http.Get(c.path, bearer(token));
        ASSERT_TRUE(response) << c.path;
        const AtomDocument feed(response->body);
        for (const auto& field : c.fields)
            EXPECT_FALSE(feed.value("/a:feed/a:entry[1]" + field).empty()) << c.path << field;
    }

    auto profile = http.Get("/feeds/api/users/default", bearer(token));
    ASSERT_TRUE(profile);
    const AtomDocument entry(profile->body);
    for (const char* field : { "/media:thumbnail/@url", "/yt:firstName", "/yt:lastName", "/yt:username", "/yt:statistics/@subscriberCount",
             "/yt:statistics/@totalUploadViews", "/yt:statistics/@viewCount", "/a:title" })
        EXPECT_FALSE(entry.value(std::string("/a:entry") + field).empty()) << field;
    EXPECT_EQ(entry.value("/a:entry/yt:username"), user);
    // The uploads link is chosen by its rel, the schema base plus #user.uploads, and must carry a
    // count hint.
    EXPECT_FALSE(entry.value("/a:entry/gd:feedLink[@rel='" + std::string(kSchema) + "#user.uploads']/@countHint").empty());

    // Activity: every event with a video inlines it; subscription events name the channel.
    auto events = http.Get("/feeds/api/events?inline=true&max-results=50&author=" + user);
    const AtomDocument activity(events->body);
    EXPECT_GT(activity.count("//a:entry[yt:userEventType='user_subscription_added']/yt:username"), 0u);
    // Looks inside the video link for an inlined entry that carries a video id.
    EXPECT_GT(activity.count("//a:entry/a:link[@rel='" + std::string(kSchema) + "#video']/a:entry/media:group/yt:videoid"), 0u);
}

TEST_F(FeedServiceTest, PagesFollowAbsoluteNextLinks)
{
    std::string genre;
    server().withCatalogue([&](const Catalogue& catalogue) { genre = catalogue.genres().front().code; });
    auto http = client();
    // 120 movies in the first genre, requested 50 at a time.
    std::string path = "/feeds/api/charts/movies/trending?paid-content=false&hl=en&movie-genre=" + genre + "&max-results=50";
    std::vector<std::size_t> pages;
    std::vector<std::string> ids;
    // Follows next links until there are none. ASSERT_LT stops a loop that would pass four pages.
    while (!path.empty()) {
        auto response = http.Get(path);
        ASSERT_TRUE(response);
        const AtomDocument feed(response->body);
        EXPECT_EQ(feed.value("/a:feed/openSearch:totalResults"), "120");
        pages.push_back(feed.count("/a:feed/a:entry"));
        for (auto& id : feed.values("//media:group/yt:videoid"))
            ids.push_back(id);
        const auto next = feed.value("/a:feed/a:link[@rel='next']/@href");
        path = next.empty() ? std::string() : local(next);
        ASSERT_LT(pages.size(), 5u);
    }
    // 120 entries at 50 per page give pages of 50, 50 and 20.
    EXPECT_EQ(pages, (std::vector<std::size_t> { 50, 50, 20 }));
    std::sort(ids.begin(), ids.end());
    // After sorting, unique returning end means no id appeared on two pages.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

    // 25 entries when the client asks for no page size.
    const AtomDocument defaults(http.Get("/feeds/api/standardfeeds/most_viewed")->body);
    EXPECT_EQ(defaults.count("/a:feed/a:entry"), 25u);
    EXPECT_EQ(defaults.value("/a:feed/openSearch:itemsPerPage"), "25");
}

TEST_F(FeedServiceTest, StandardFeedsDifferByRegion)
{
    auto http = client();
    const AtomDocument us(http.Get("/feeds/api/standardfeeds/US/top_rated")->body);
    const AtomDocument de(http.Get("/feeds/api/standardfeeds/DE/top_rated")->body);
    const AtomDocument again(http.Get("/feeds/api/standardfeeds/US/top_rated")->body);
    // The region changes the list, but the same region gives the same list on each request.
    EXPECT_NE(us.values("//yt:videoid"), de.values("//yt:videoid"));
    EXPECT_EQ(us.values("//yt:videoid"), again.values("//yt:videoid"));
}

TEST_F(FeedServiceTest, SearchParametersAreHonoured)
{
    auto http = client();
    // short means under 240 seconds and long means over 1200, checked for every entry returned.
    const AtomDocument shortOnes(http.Get("/feeds/api/videos?duration=short&max-results=50")->body);
    for (const auto& seconds : shortOnes.values("//yt:duration/@seconds"))
        EXPECT_LT(std::stoi(seconds), 240);
    const AtomDocument longOnes(http.Get("/feeds/api/videos?duration=long&max-results=50")->body);
    for (const auto& seconds : longOnes.values("//yt:duration/@seconds"))
        EXPECT_GT(std::stoi(seconds), 1200);

    const AtomDocument newest(http.Get("/feeds/api/videos?orderby=published&max-results=50")->body);
    auto dates = newest.values("/a:feed/a:entry/a:published");
    // These timestamps compare correctly as strings, so a reverse-sorted list means newest first.
    EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));

    const AtomDocument today(http.Get("/feeds/api/videos?time=today&max-results=50")->body);
    const AtomDocument all(http.Get("/feeds/api/videos?time=all_time")->body);
    EXPECT_GT(std::stoi(today.value("//openSearch:totalResults")), 0);
    // today must have some results, but fewer than all_time. Every date must be on or after the
    // bound, compared as text.
    EXPECT_LT(std::stoi(today.value("//openSearch:totalResults")), std::stoi(all.value("//openSearch:totalResults")));
    for (const auto& date : today.values("/a:feed/a:entry/a:published"))
        EXPECT_GE(date, "2014-06-01T12:00:00");

    const AtomDocument found(http.Get("/feeds/api/videos?q=Tutorial")->body);
    EXPECT_GT(found.count("/a:feed/a:entry"), 0u);
    for (const auto& title : found.values("/a:feed/a:entry/a:title"))
        EXPECT_NE(title.find("utorial"), std::string::npos) << title;

    // Watch later: reversedPosition lists the same entries the other way round.
    const auto token = server().issueAccessToken();
    const AtomDocument forward(http.Get("/feeds/api/users/default/watch_later?max-results=50", bearer(token))->body);
    const AtomDocument backward(http.Get("/feeds/api/users/default/watch_later?max-results=50&orderby=reversedPosition", bearer(token))->body);
    // Positions start at 1: the forward list starts at 1, and the reversed list starts at the
    // total.
    const auto total = std::stoul(forward.value("//openSearch:totalResults"));
    EXPECT_EQ(forward.value("/a:feed/a:entry[1]/yt:position"), "1");
    EXPECT_EQ(backward.value("/a:feed/a:entry[1]/yt:position"), std::to_string(total));
}

TEST_F(FeedServiceTest, InvalidParametersAreBadRequests)
{
    // max-results must be 1 to 50, and start-index must be a number of at least 1. time, duration
    // and orderby take known values only. A lower-case region, an unknown category suffix and
    // events with no author are refused.
    const std::vector<std::string> paths {
        "/feeds/api/videos?max-results=0", "/feeds/api/videos?max-results=51", "/feeds/api/videos?start-index=0",
        "/feeds/api/videos?start-index=abc", "/feeds/api/videos?time=yesterday", "/feeds/api/videos?duration=tiny",
        "/feeds/api/videos?orderby=color", "/feeds/api/standardfeeds/usa/top_rated", "/feeds/api/standardfeeds/top_rated_Nonsense",
        "/feeds/api/events",
    };
    auto http = client();
    for (const auto& path : paths) {
        auto response = http.Get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 400) << path;
        EXPECT_EQ(AtomDocument(response->body).values("//*[local-name()='error']").size(), 1u) << path;
    }
    // Unknown ids, feed names and users give 404, not 400.
    for (const char* missing : { "/feeds/api/videos/NOPE", "/feeds/api/standardfeeds/best_ever", "/feeds/api/users/nobody-here" })
        EXPECT_EQ(http.Get(missing)->status, 404) << missing;
}

TEST_F(FeedServiceTest, DefaultFeedsNeedATokenTheServiceIssued)
{
    auto http = client();
    const auto token = server().issueAccessToken();
    // No token and a token the service never issued both give 401.
    EXPECT_EQ(http.Get("/feeds/api/users/default/favorites")->status, 401);
    EXPECT_EQ(http.Get("/feeds/api/users/default/favorites", bearer("ya29.not-issued"))->status, 401);
    EXPECT_EQ(http.Get("/feeds/api/users/default/favorites", bearer(token))->status, 200);
    // Private feeds of a named user belong to that user only.
    EXPECT_EQ(http.Get("/feeds/api/users/" + server().defaultUser() + "/watch_later")->status, 401);

    // After expiry the same token gives 401, with a JSON invalid_grant error in the body.
    server().expireAccessToken(token);
    auto expired = http.Get("/feeds/api/users/default/favorites", bearer(token));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
    EXPECT_NE(expired->body.find("\"error\":\"invalid_grant\""), std::string::npos);
}

TEST_F(FeedServiceTest, EntityTagsRevalidate)
{
    auto http = client();
    auto first = http.Get("/feeds/api/standardfeeds/top_rated");
    const auto tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    // A matching If-None-Match gives 304 with an empty body. Any other tag gets the full feed with
    // 200.
    auto again = http.Get("/feeds/api/standardfeeds/top_rated", { { "If-None-Match", tag } });
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(http.Get("/feeds/api/standardfeeds/top_rated", { { "If-None-Match", "W/\"other.\"" } })->status, 200);
}

TEST_F(FeedServiceTest, WritesCreateEntriesThatListsThenShow)
{
    const auto token = server().issueAccessToken();
    std::string video, commentId, playlist, channel;
    server().withCatalogue([&](const Catalogue& catalogue) {
        // Takes the first video that has comments, and its first comment as the reply target.
        for (const auto& v : catalogue.videos())
            if (!catalogue.comments(v.id).empty() && video.empty()) {
                video = v.id;
                commentId = catalogue.comments(v.id).front().id;
            }
        playlist = catalogue.account(catalogue.defaultUser())->playlists.front();
        std::set<std::string> followed;
        for (const auto& s : catalogue.account(catalogue.defaultUser())->subscriptions)
            followed.insert(s.channel);
        // Picks a user who is neither the default user nor already followed, so the subscription
        // write adds a new channel. The last such user is the one kept.
        for (const auto& user : catalogue.users())
            if (user.id != catalogue.defaultUser() && !followed.contains(user.id))
                channel = user.id;
    });
    ASSERT_FALSE(channel.empty());
    // Makes the second comment a reply to an existing comment of the same video.
    const auto reply = "<link rel='" + std::string(kSchema) + "#in-reply-to' type='application/atom+xml' href='" + server().baseUrl()
        + "/feeds/api/videos/" + video + "/comments/" + commentId + "'/>";
    struct Case {
        std::string target;
        std::string body;
        std::string listed; // a feed that shows the new entry, and the XPath that finds it
        std::string find;
    };
    // Writes with no listed feed, such as the rating, are only checked for a 201 with one entry.
    // Favorites and subscriptions must show the addition first. Watch later and the playlist are
    // read with reversedPosition so the addition comes first there.
    const std::vector<Case> cases {
        { "/feeds/api/videos/" + video + "/comments", entryXml("comment", "<content>Schön! ✓</content>"), "/feeds/api/videos/" + video + "/comments",
            "//a:entry[a:content='Schön! ✓']" },
        { "/feeds/api/videos/" + video + "/comments", entryXml("comment", "<content>A reply</content>" + reply), "/feeds/api/videos/" + video + "/comments",
            "//a:entry[a:content='A reply']/a:link[@rel='" + std::string(kSchema) + "#in-reply-to']" },
        { "/feeds/api/videos/" + video + "/ratings", entryXml("rating", "<yt:rating value='like'/>"), "", "" },
        { "/feeds/api/users/default/playlists", entryXml("playlist", "<title>Road trip ♫</title>"), "/feeds/api/users/default/playlists",
            "//a:entry[a:title='Road trip ♫']" },
        { "/feeds/api/users/default/favorites", entryXml("video", "<media:group><yt:videoid>" + video + "</yt:videoid></media:group>"),
            "/feeds/api/users/default/favorites", "/a:feed/a:entry[1][media:group/yt:videoid='" + video + "']" },
        { "/feeds/api/users/default/watch_later", entryXml("video", "<media:group><yt:videoid>" + video + "</yt:videoid></media:group>"),
            "/feeds/api/users/default/watch_later?orderby=reversedPosition", "/a:feed/a:entry[1][media:group/yt:videoid='" + video + "']" },
        { "/feeds/api/playlists/" + playlist, entryXml("video", "<media:group><yt:videoid>" + video + "</yt:videoid></media:group>"),
            "/feeds/api/playlists/" + playlist + "?orderby=reversedPosition", "/a:feed/a:entry[1][media:group/yt:videoid='" + video + "']" },
        { "/feeds/api/users/default/subscriptions", entryXml("subscription", "<yt:username>" + channel + "</yt:username>"),
            "/feeds/api/users/default/subscriptions", "/a:feed/a:entry[1][yt:username='" + channel + "']" },
    };
    auto http = client();
    for (const auto& c : cases) {
        auto response = http.Post(c.target, bearer(token), c.body, "application/atom+xml; charset=utf-8");
        ASSERT_TRUE(response) << c.target;
        EXPECT_EQ(response->status, 201) << c.target << response->body;
        const AtomDocument created(response->body);
        EXPECT_EQ(created.count("/a:entry"), 1u) << c.target;
        if (!c.listed.empty()) {
            // A count of exactly 1 also shows that the write was stored once.
            EXPECT_EQ(AtomDocument(http.Get(c.listed, bearer(token))->body).count(c.find), 1u) << c.target;
        }
    }
}

TEST_F(FeedServiceTest, MalformedWritesAreBadRequestsWithAnErrorDocument)
{
    const auto token = server().issueAccessToken();
    std::string video;
    server().withCatalogue([&](const Catalogue& catalogue) { video = catalogue.videos()[3].id; });
    const auto comments = "/feeds/api/videos/" + video + "/comments";
    // The refused bodies are: not XML; a feed in place of an entry; the wrong kind for the target;
    // blank content; a reply to a missing comment; an unknown rating value; an unknown video; a
    // playlist with no title; an unknown user; and a document that declares an external entity.
    const std::vector<std::pair<std::string, std::string>> cases {
        { comments, "not xml at all" },
        { comments, "<feed xmlns='http://www.w3.org/2005/Atom'/>" },
        { comments, entryXml("rating", "<content>wrong kind</content>") },
        { comments, entryXml("comment", "<content>   </content>") },
        { comments, entryXml("comment", "<content>x</content><link rel='" + std::string(kSchema) + "#in-reply-to' href='" + server().baseUrl() + comments + "/nope'/>") },
        { "/feeds/api/videos/" + video + "/ratings", entryXml("rating", "<yt:rating value='love'/>") },
        { "/feeds/api/users/default/favorites", entryXml("video", "<media:group><yt:videoid>NOPE</yt:videoid></media:group>") },
        { "/feeds/api/users/default/playlists", entryXml("playlist", "") },
        { "/feeds/api/users/default/subscriptions", entryXml("subscription", "<yt:username>nobody-here</yt:username>") },
        { comments, "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><entry xmlns='http://www.w3.org/2005/Atom'><content>&e;</content></entry>" },
    };
    auto http = client();
    for (const auto& [target, body] : cases) {
        auto response = http.Post(target, bearer(token), body, "application/atom+xml");
        ASSERT_TRUE(response) << body;
        EXPECT_EQ(response->status, 400) << body;
        EXPECT_EQ(AtomDocument(response->body).count("//*[local-name()='error']"), 1u) << body;
    }
    // The same post without a token gives 401, not 400.
    EXPECT_EQ(http.Post(comments, entryXml("comment", "<content>hi</content>"), "application/atom+xml")->status, 401);
}

TEST_F(FeedServiceTest, DeleteByEditLinkChecksTheEntityTag)
{
    const auto token = server().issueAccessToken();
    auto http = client();
    const AtomDocument before(http.Get("/feeds/api/users/default/subscriptions", bearer(token))->body);
    // The first subscription is deleted through its edit link, guarded by its gd:etag.
    const auto total = std::stoul(before.value("//openSearch:totalResults"));
    const auto edit = local(before.value("/a:feed/a:entry[1]/a:link[@rel='edit']/@href"));
    const auto tag = before.value("/a:feed/a:entry[1]/@gd:etag");
    const auto name = before.value("/a:feed/a:entry[1]/yt:username");

    // A stale tag gets 412 and no token gets 401, and neither removes the entry. The matching
    // delete then succeeds, and a repeat finds nothing.
    EXPECT_EQ(http.Delete(edit, { { "Authorization", "Bearer " + token }, { "If-Match", "W/\"stale.\"" } })->status, 412);
    EXPECT_EQ(http.Delete(edit)->status, 401);
    EXPECT_EQ(http.Delete(edit, { { "Authorization", "Bearer " + token }, { "If-Match", tag } })->status, 200);
    EXPECT_EQ(http.Delete(edit, { { "Authorization", "Bearer " + token }, { "If-Match", tag } })->status, 404);

    const AtomDocument after(http.Get("/feeds/api/users/default/subscriptions", bearer(token))->body);
    // The total drops by exactly one, and the removed channel no longer appears.
    EXPECT_EQ(std::stoul(after.value("//openSearch:totalResults")), total - 1);
    EXPECT_EQ(after.count("//a:entry[yt:username='" + name + "']"), 0u);
}

} // namespace
} // namespace sim::testing
