/*
 * Tests AtomParser against documents from the simulated server of the GDataTest fixture, fetched
 * with document() and compared with the catalogue that withCatalogue exposes, and against short
 * XML built here. Real feeds check video, channel, profile, subscription, playlist, comment and
 * activity fields, and paging. Synthetic feeds check the number and date rules and what missing
 * elements yield. Malformed, oversized or entity-laden input must fail with kParseErrorDomain,
 * within a time limit and without file content in the message. Long text must be cut without
 * splitting a character.
 */
#include "GDataTestSupport.h"

#include "platform/gdata/AtomParser.h"
#include "platform/gdata/Namespaces.h"
#include "tools/kinora-sim/AtomWriter.h"

#include <chrono>
#include <fstream>

namespace platform::gdata::testing {
namespace {

using AtomParserTest = GDataTest;

// Records a test failure with the error's description but still returns a Feed, an empty one on
// failure, so callers can go on with expectations instead of dereferencing an error.
std::shared_ptr<Feed> parseFeedOrFail(const std::string& xml)
{
    auto feed = AtomParser::parseFeed(xml);
    EXPECT_TRUE(feed.ok()) << (feed.ok() ? "" : feed.error().localizedDescription());
    return feed.ok() ? *feed : std::make_shared<Feed>();
}

TEST_F(AtomParserTest, VideoEntryExposesEveryVideoField)
{
    sim::Video video;
    sim::User uploader;
    // Takes the first catalogue video with likes, a description and a known uploader, so every
    // compared field has a real value; if none qualifies, the id stays empty and the assertion
    // below stops the test.
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& candidate : catalogue.videos()) {
            if (candidate.likes > 0 && !candidate.description.empty() && catalogue.user(candidate.uploader)) {
                video = candidate;
                uploader = *catalogue.user(candidate.uploader);
                break;
            }
        }
    });
    ASSERT_FALSE(video.id.empty());

    auto parsed = AtomParser::parseEntry(document("/feeds/api/videos/" + video.id));
    ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
    const Entry& entry = **parsed;
    EXPECT_EQ(entry.kind(), EntryKind::Video);
    EXPECT_EQ(entry.videoID(), video.id);
    EXPECT_EQ(entry.title(), video.title);
    EXPECT_EQ(entry.videoDescription(), video.description);
    EXPECT_EQ(entry.uploaderUserID(), video.uploader);
    EXPECT_EQ(entry.uploaderDisplayName(), uploader.displayName);
    EXPECT_EQ(entry.durationSeconds(), video.durationSeconds);
    EXPECT_EQ(entry.viewCount(), video.viewCount);
    EXPECT_EQ(entry.likes(), video.likes);
    EXPECT_EQ(entry.dislikes(), video.dislikes);
    EXPECT_EQ(entry.commentsFeedURL(), url("/feeds/api/videos/" + video.id + "/comments"));
    ASSERT_TRUE(entry.uploaded().has_value());
    // Only whole seconds are compared, so the sub-second part of the catalogue time need not
    // survive the trip through text; the exact text is checked on the next line.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(*entry.uploaded()), std::chrono::floor<std::chrono::seconds>(video.published));
    EXPECT_EQ(entry.uploadedText(), sim::AtomWriter::formatDate(video.published));
    EXPECT_FALSE(entry.etag().empty());

    // Four thumbnails are expected in ascending width; the loop checks the order by index.
    ASSERT_EQ(entry.thumbnails().size(), 4u);
    const int widths[] = { 120, 320, 480, 640 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entry.thumbnails()[i].width, widths[i]);
    EXPECT_EQ(entry.thumbnails()[0].url, url("/vi/" + video.id + "/default.jpg"));
    // Ampersands in attributes come back as written.
    ASSERT_NE(entry.link("alternate"), nullptr);
    EXPECT_EQ(entry.link("alternate")->href, url("/watch?v=" + video.id + "&feature=youtube_gdata"));
}

TEST_F(AtomParserTest, FeedPageHasEntriesTotalAndNextLink)
{
    // A page of seven starting at index 3 covers items 3 to 9, so the next link must start at 3 +
    // 7 = 10.
    auto feed = parseFeedOrFail(document("/feeds/api/standardfeeds/most_viewed?max-results=7&start-index=3"));
    EXPECT_EQ(feed->entries().size(), 7u);
    ASSERT_TRUE(feed->totalResults().has_value());
    EXPECT_GT(*feed->totalResults(), 10);
    EXPECT_EQ(feed->startIndex(), 3);
    EXPECT_EQ(feed->itemsPerPage(), 7);
    EXPECT_EQ(feed->kind(), EntryKind::Video);
    EXPECT_NE(feed->nextURL().find("start-index=10"), std::string::npos) << feed->nextURL();
    for (const auto& entry : feed->entries()) {
        EXPECT_EQ(entry->kind(), EntryKind::Video);
        EXPECT_EQ(entry->videoID().size(), 11u);
    }

    // The last page has no next link.
    const auto total = std::to_string(*feed->totalResults());
    // Starting at the index equal to the total leaves nothing beyond this page, so no next link
    // may be present.
    auto last = parseFeedOrFail(document("/feeds/api/standardfeeds/most_viewed?max-results=5&start-index=" + total));
    EXPECT_TRUE(last->nextURL().empty());
}

TEST_F(AtomParserTest, ChannelProfileSubscriptionPlaylistCommentAndActivityFields)
{
    const std::string me = defaultUser();
    const std::string token = server().issueAccessToken();
    sim::User user;
    std::string commentedVideo;
    sim::Comment reply;
    std::size_t uploads = 0;
    // Collects the default user's record, the size of its upload list, and the first comment that
    // replies to another together with its video; the empty-id check keeps later replies from
    // replacing it.
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        user = *catalogue.user(me);
        uploads = catalogue.account(me)->uploads.size();
        for (const auto& video : catalogue.videos()) {
            for (const auto& comment : catalogue.comments(video.id)) {
                if (!comment.replyTo.empty() && reply.id.empty()) {
                    reply = comment;
                    commentedVideo = video.id;
                }
            }
        }
    });

    // Channel search result.
    auto channels = parseFeedOrFail(document("/feeds/api/channels?q=a"));
    ASSERT_FALSE(channels->entries().empty());
    const Entry& channel = *channels->entries().front();
    EXPECT_EQ(channel.kind(), EntryKind::Channel);
    EXPECT_FALSE(channel.thumbnailURL().empty());
    EXPECT_FALSE(channel.firstAuthorName().empty());
    const std::string usersPrefix = url("/feeds/api/users/");
    // The author URI must start with the users-feed prefix and leave a non-empty user ID after it.
    EXPECT_FALSE(Entry::userIDAfterPrefix(channel.firstAuthorURI(), usersPrefix).empty());
    EXPECT_TRUE(channel.firstFeedLinkCountHint().has_value());
    EXPECT_TRUE(channel.channelSubscriberCount().has_value());
    EXPECT_TRUE(channel.channelViewCount().has_value());
    // Channel results carry a single thumbnail URL but no list of media thumbnails.
    EXPECT_TRUE(channel.thumbnails().empty());

    // Profile: the uploads link is found by its relation, not its place.
    auto profile = AtomParser::parseEntry(document("/feeds/api/users/" + me));
    ASSERT_TRUE(profile.ok());
    EXPECT_EQ((*profile)->kind(), EntryKind::UserProfile);
    EXPECT_EQ((*profile)->username(), me);
    EXPECT_EQ((*profile)->firstName(), user.firstName);
    EXPECT_EQ((*profile)->lastName(), user.lastName);
    EXPECT_EQ((*profile)->title(), user.displayName);
    EXPECT_EQ((*profile)->subscriberCount(), user.subscriberCount);
    EXPECT_EQ((*profile)->totalUploadViews(), user.totalUploadViews);
    EXPECT_EQ((*profile)->viewCount(), user.viewCount);
    EXPECT_EQ((*profile)->uploadsCountHint(), static_cast<std::int64_t>(uploads));
    EXPECT_EQ((*profile)->thumbnailURL(), url("/i/" + me + "/photo.jpg"));

    // Subscriptions.
    auto subscriptions = parseFeedOrFail(document("/feeds/api/users/default/subscriptions", token));
    ASSERT_FALSE(subscriptions->entries().empty());
    const Entry& subscription = *subscriptions->entries().front();
    EXPECT_TRUE(subscription.isSubscription());
    // rfind with position 0 is a starts-with test; the same idiom checks the playlist content
    // source below.
    EXPECT_EQ(subscription.title().rfind("Activity of: ", 0), 0u);
    EXPECT_FALSE(subscription.username().empty());
    EXPECT_TRUE(subscription.countHint().has_value());
    EXPECT_EQ(subscription.thumbnailURL(), url("/i/" + subscription.username() + "/photo.jpg"));
    EXPECT_FALSE(subscription.editURL().empty());

    // Playlists.
    auto playlists = parseFeedOrFail(document("/feeds/api/users/" + me + "/playlists"));
    ASSERT_FALSE(playlists->entries().empty());
    const Entry& playlist = *playlists->entries().front();
    EXPECT_EQ(playlist.kind(), EntryKind::PlaylistLink);
    EXPECT_FALSE(playlist.title().empty());
    EXPECT_EQ(playlist.firstAuthorName(), user.displayName);
    ASSERT_TRUE(playlist.countHint().has_value());
    EXPECT_EQ(playlist.contentSource().rfind(url("/feeds/api/playlists/PL"), 0), 0u);
    // Thumbnails are checked only for a playlist that has items.
    if (*playlist.countHint() > 0) {
        EXPECT_EQ(playlist.thumbnails().size(), 4u);
    }

    // Comments, with a reply.
    auto comments = parseFeedOrFail(document("/feeds/api/videos/" + commentedVideo + "/comments?max-results=50"));
    std::shared_ptr<const Entry> replyEntry;
    for (const auto& entry : comments->entries()) {
        EXPECT_EQ(entry->kind(), EntryKind::Comment);
        if (entry->commentID() == reply.id)
            replyEntry = entry;
    }
    ASSERT_NE(replyEntry, nullptr);
    EXPECT_EQ(replyEntry->content(), reply.text);
    // The identifier joins the video ID and the comment ID into one tag string.
    EXPECT_EQ(replyEntry->identifier(), "tag:youtube.com,2008:video:" + commentedVideo + ":comment:" + reply.id);
    // userIDAfterMarker looks for the base URL without its first seven characters, followed by the
    // users path, and returns what follows; that must be the reply's author.
    EXPECT_EQ(Entry::userIDAfterMarker(replyEntry->firstAuthorURI(), server().baseUrl().substr(7) + "/feeds/api/users/"), reply.author);
    EXPECT_TRUE(replyEntry->published().has_value());
    ASSERT_NE(replyEntry->link(kInReplyToRel), nullptr);
    EXPECT_EQ(replyEntry->link(kInReplyToRel)->href, url("/feeds/api/videos/" + commentedVideo + "/comments/" + reply.replyTo));

    // Activity with inline videos.
    auto events = parseFeedOrFail(document("/feeds/api/events?author=" + me + "&inline=true&max-results=50"));
    ASSERT_FALSE(events->entries().empty());
    int inlineVideos = 0;
    for (const auto& event : events->entries()) {
        EXPECT_EQ(event->kind(), EntryKind::UserEvent);
        EXPECT_FALSE(event->userEventType().empty());
        EXPECT_TRUE(event->updated().has_value());
        // inlineVideo is null for events that carry no embedded video entry.
        if (auto video = event->inlineVideo()) {
            ++inlineVideos;
            EXPECT_EQ(video->kind(), EntryKind::Video);
            EXPECT_EQ(video->videoID().size(), 11u);
            EXPECT_FALSE(video->title().empty());
        }
    }
    EXPECT_GT(inlineVideos, 0);
    // The inline video's fields never leak into the event.
    for (const auto& event : events->entries())
        EXPECT_TRUE(event->title().find("tag:") == std::string::npos && event->thumbnails().empty());
}

// Wraps entry markup in a feed root that declares every namespace prefix the entries use, with
// total as the raw text of the totalResults element.
std::string feedAround(const std::string& entries, const std::string& total = "3")
{
    return "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom' xmlns:openSearch='http://a9.com/-/spec/opensearch/1.1/'"
           " xmlns:media='http://search.yahoo.com/mrss/' xmlns:yt='http://gdata.youtube.com/schemas/2007'"
           " xmlns:gd='http://schemas.google.com/g/2005'><openSearch:totalResults>"
        + total + "</openSearch:totalResults>" + entries + "</feed>";
}

TEST_F(AtomParserTest, AbsurdNumbersAreAbsentAndMissingElementsEmpty)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // Only plain non-negative decimal integers parse, with surrounding spaces allowed. A sign, an
    // exponent, a fraction, empty text, words, a value beyond int64 and even 10^18 + 1 all give no
    // value.
    const Case cases[] = {
        { "42", 42 }, { " 7 ", 7 }, { "0", 0 }, { "-5", std::nullopt }, { "+5", std::nullopt }, { "1e9", std::nullopt },
        { "3.5", std::nullopt }, { "99999999999999999999999", std::nullopt }, { "1000000000000000001", std::nullopt },
        { "", std::nullopt }, { "many", std::nullopt },
    };
    for (const auto& testCase : cases) {
        // The same text goes into viewCount, numLikes and the duration seconds, and also into
        // totalResults, so one number rule covers all four.
        const std::string entry = std::string("<entry><yt:statistics viewCount='") + testCase.text + "'/><yt:rating numLikes='" + testCase.text
            + "'/><media:group><yt:duration seconds='" + testCase.text + "'/></media:group></entry>";
        auto feed = AtomParser::parseFeed(feedAround(entry, testCase.text));
        ASSERT_TRUE(feed.ok()) << testCase.text;
        EXPECT_EQ((*feed)->totalResults(), testCase.expected) << testCase.text;
        const Entry& parsed = *(*feed)->entries().at(0);
        EXPECT_EQ(parsed.viewCount(), testCase.expected) << testCase.text;
        EXPECT_EQ(parsed.likes(), testCase.expected) << testCase.text;
        EXPECT_EQ(parsed.durationSeconds(), testCase.expected) << testCase.text;
    }

    // An entry with no children has kind Unknown, and every accessor is empty or absent rather
    // than zero.
    auto bare = AtomParser::parseFeed(feedAround("<entry/>"));
    ASSERT_TRUE(bare.ok());
    const Entry& empty = *(*bare)->entries().at(0);
    EXPECT_EQ(empty.kind(), EntryKind::Unknown);
    EXPECT_TRUE(empty.videoID().empty() && empty.title().empty() && empty.thumbnails().empty() && empty.authors().empty());
    EXPECT_FALSE(empty.viewCount() || empty.durationSeconds() || empty.published());
    EXPECT_TRUE(empty.inlineVideo() == nullptr && empty.commentID().empty());

    // A feed without a totalResults element reports no total, not zero.
    auto noTotal = AtomParser::parseFeed("<feed xmlns='http://www.w3.org/2005/Atom'/>");
    ASSERT_TRUE(noTotal.ok());
    EXPECT_FALSE((*noTotal)->totalResults().has_value());
    EXPECT_TRUE((*noTotal)->entries().empty());
}

TEST_F(AtomParserTest, HostileInputFailsWithoutContentOrCrash)
{
    // The file's content must never show up in an error description, whichever entity or DTD form
    // points at it.
    const std::string secretPath = std::string(::testing::TempDir()) + "/gdata-secret.txt";
    std::ofstream(secretPath) << "TOP-SECRET-CONTENT";
    const std::string good = document("/feeds/api/standardfeeds/top_rated?max-results=3");

    // Each lolN is ten references to the level below, so lol9 would expand to 10^9 copies of
    // "lol", about 3 GB. It is used in text and in an attribute.
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE feed [<!ENTITY lol 'lol'>";
    laughs += "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>";
    for (int i = 2; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><feed xmlns='http://www.w3.org/2005/Atom'><title>&lol9;</title><entry><title a='&lol9;'>&lol9;</title></entry></feed>";

    // Three ways to reach the file: a general entity used in text, a parameter entity expanded
    // inside the DTD, and an external DTD subset.
    const std::string xxe = "<?xml version='1.0'?><!DOCTYPE feed [<!ENTITY secret SYSTEM 'file://" + secretPath
        + "'>]><feed xmlns='http://www.w3.org/2005/Atom'><entry><title>&secret;</title></entry></feed>";
    const std::string xxeParameter = "<?xml version='1.0'?><!DOCTYPE feed [<!ENTITY % p SYSTEM 'file://" + secretPath
        + "'>%p;]><feed xmlns='http://www.w3.org/2005/Atom'/>";
    const std::string externalDtd = "<?xml version='1.0'?><!DOCTYPE feed SYSTEM 'file://" + secretPath
        + "'><feed xmlns='http://www.w3.org/2005/Atom'/>";

    // 100000 nested elements that are never closed, testing depth as well as malformed structure.
    std::string deep = "<feed xmlns='http://www.w3.org/2005/Atom'><entry>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    deep += "</entry></feed>";

    std::string huge = "<feed xmlns='http://www.w3.org/2005/Atom'>";
    const std::string filler = "<entry><title>" + std::string(1000, 'x') + "</title></entry>";
    // The filler is appended until the document reaches at least 50 MiB.
    while (huge.size() < 50u * 1024 * 1024)
        huge += filler;
    huge += "</feed>";

    std::string many = "<feed xmlns='http://www.w3.org/2005/Atom'>";
    // The inclusive bound yields kMaxEntries + 1 entries, one beyond the limit.
    for (std::size_t i = 0; i <= AtomParser::kMaxEntries; ++i)
        many += "<entry/>";
    many += "</feed>";

    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        { "empty", "" },
        { "not xml", "Service Unavailable" },
        { "malformed", "<feed xmlns='http://www.w3.org/2005/Atom'><entry></feed>" },
        { "html page", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>" },
        { "html without doctype", "<html><head><title>Error</title></head><body>oops</body></html>" },
        { "truncated", good.substr(0, good.size() / 2) },
        { "json", "{\"error\":\"invalid_grant\"}" },
        { "entry where a feed is expected", "<entry xmlns='http://www.w3.org/2005/Atom'/>" },
        { "undeclared entity", "<feed xmlns='http://www.w3.org/2005/Atom'><title>&nope;</title></feed>" },
        { "billion laughs", laughs },
        { "external entity", xxe },
        { "external parameter entity", xxeParameter },
        { "external DTD", externalDtd },
        { "deep nesting", deep },
        { "50 MB", huge },
        { "too many entries", many },
    };
    for (const auto& testCase : cases) {
        const auto started = std::chrono::steady_clock::now();
        auto feed = AtomParser::parseFeed(testCase.xml);
        EXPECT_FALSE(feed.ok()) << testCase.name;
        if (!feed.ok()) {
            // Every rejected input, whatever its cause, must report the parse error domain.
            EXPECT_EQ(feed.error().domain(), kParseErrorDomain) << testCase.name;
            EXPECT_EQ(feed.error().localizedDescription().find("TOP-SECRET"), std::string::npos) << testCase.name;
        }
        // Generous: the point is that nothing expands or runs away.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << testCase.name;
    }
    // A valid feed document passed to parseEntry must fail, just as a lone entry does for
    // parseFeed.
    auto asEntry = AtomParser::parseEntry(good);
    EXPECT_FALSE(asEntry.ok());
    std::remove(secretPath.c_str());
}

TEST_F(AtomParserTest, DatesParseOrAreAbsent)
{
    using namespace std::chrono;
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    // Builds a UTC Date from calendar fields plus milliseconds, cast to Date's own duration.
    const auto at = [](int y, unsigned m, unsigned d, int h, int min, int s, int ms = 0) {
        return Date(time_point_cast<Date::duration>(sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s) + milliseconds(ms)));
    };
    const Case cases[] = {
        { "2013-05-01T12:34:56.000Z", at(2013, 5, 1, 12, 34, 56) },
        { "2013-05-01T12:34:56.25Z", at(2013, 5, 1, 12, 34, 56, 250) },
        { "2013-05-01T12:34:56+02:00", at(2013, 5, 1, 10, 34, 56) },
        { "2013-05-01T12:34:56-01:30", at(2013, 5, 1, 14, 4, 56) },
        { "9999-12-31T23:59:59Z", std::nullopt }, // beyond what a date holds
        { "0000-01-01T00:00:00Z", std::nullopt },
        { "2013-02-30T00:00:00Z", std::nullopt },
        { "2013-05-01T25:00:00Z", std::nullopt },
        { "2013-05-01T12:34:56", std::nullopt },
        { "2013-05-01", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const auto& testCase : cases) {
        auto entry = AtomParser::parseEntry(std::string("<entry xmlns='http://www.w3.org/2005/Atom'><published>") + testCase.text + "</published></entry>");
        ASSERT_TRUE(entry.ok());
        EXPECT_EQ((*entry)->published(), testCase.expected) << testCase.text;
        // The raw text is kept even when parsing it gives no date.
        EXPECT_EQ((*entry)->publishedText(), testCase.text);
    }
}

TEST_F(AtomParserTest, LongTextIsCutAtACharacterBoundary)
{
    std::string title;
    // Two-byte characters are repeated past kMaxTextBytes + 10, so the cut falls inside this run
    // and the trailing "x" lies beyond it.
    while (title.size() < AtomParser::kMaxTextBytes + 10)
        title += "\xC3\xA9"; // é
    title += "x"; // odd length puts the cut inside a character
    auto entry = AtomParser::parseEntry("<entry xmlns='http://www.w3.org/2005/Atom'><title>" + title + "</title></entry>");
    ASSERT_TRUE(entry.ok());
    EXPECT_LE((*entry)->title().size(), AtomParser::kMaxTextBytes);
    // Everything before the cut is whole two-byte pairs, so an even size shows that no character
    // was split.
    EXPECT_EQ((*entry)->title().size() % 2, 0u);
}

} // namespace
} // namespace platform::gdata::testing
