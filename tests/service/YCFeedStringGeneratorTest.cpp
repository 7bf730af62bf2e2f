/*
 * Checks the YCFeedStringGenerator accessors that turn parsed entries (videos, channels,
 * subscriptions, playlists and comments) into display strings and values, and
 * feedVideoFieldsOfVideo, which turns a video entry into the fields the store keeps. Missing
 * values come back as nullopt from some accessors and as empty or zero text from others, and the
 * tests pin down which. Words follow the interface language and number and date formats follow the
 * locale; the fixture fixes the language to English and the endpoints to their defaults, and each
 * test sets the locale itself.
 */
#include "service/FeedVideoConversion.h"
#include "service/YCFeedStringGenerator.h"

#include "core/ServiceEndpoints.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Locale.h"
#include "platform/gdata/Namespaces.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;
using platform::gdata::Entry;
using platform::gdata::EntryKind;
using G = YCFeedStringGenerator;

namespace {

class YCFeedStringGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // User IDs are read from author URIs relative to the configured root, so an override left
        // by another test would change them.
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
        platform::LanguageSwitcher::shared().setLanguage("en");
    }
    // The language switcher is shared, so the device language is restored after each test.
    void TearDown() override { platform::LanguageSwitcher::shared().resetToDevice(); }

    kinora::testing::AppEnvironment environment;
};

// Fills every field the accessors read; the thumbnail widths are 120, 480, 480 and 320, so the
// widest width is tied and the last thumbnail is not one of the widest.
Entry fullVideo()
{
    Entry video(EntryKind::Video);
    video.setVideoID("abcdefghijk");
    video.setTitle("A title");
    video.addThumbnail({ "http://i/default.jpg", 120 });
    video.addThumbnail({ "http://i/hq1.jpg", 480 });
    video.addThumbnail({ "http://i/hq2.jpg", 480 });
    video.addThumbnail({ "http://i/mq.jpg", 320 });
    video.setUploaderDisplayName("Some Body");
    video.setUploaderUserID("somebody");
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, which durationOfVideo formats as "1:02:05".
    video.setDurationSeconds(3725);
    video.setViewCount(1234567);
    video.setVideoDescription("About it");
    video.setUploaded("2013-05-17T12:00:00.000Z");
    video.setCommentsFeedURL("https://gdata.youtube.com/feeds/api/videos/abcdefghijk/comments");
    video.setLikes(10);
    video.setDislikes(2);
    return video;
}

} // namespace

TEST_F(YCFeedStringGeneratorTest, VideoFields)
{
    // en_US gives the comma grouping and English month name expected below.
    platform::ScopedLocale locale("en_US");
    const Entry video = fullVideo();
    EXPECT_EQ(G::videoIdOfVideo(video), "abcdefghijk");
    // Among the two widest the later one wins; the last one is the "long" thumbnail.
    EXPECT_EQ(G::thumbnailLargestUrlOfVideo(video), "http://i/hq2.jpg");
    EXPECT_EQ(G::thumbnailUrlOfVideo(video), "http://i/hq2.jpg");
    EXPECT_EQ(G::thumbnailLongUrlOfVideo(video), "http://i/mq.jpg");
    EXPECT_EQ(G::titleOfVideo(video), "A title");
    EXPECT_EQ(G::authorOfVideo(video), "Some Body");
    EXPECT_EQ(G::authorIdOfVideo(video), "somebody");
    EXPECT_EQ(G::durationNumberOfVideo(video), 3725);
    EXPECT_EQ(G::durationOfVideo(video), "1:02:05");
    EXPECT_EQ(G::viewCountOfVideo(video), "1,234,567 views");
    EXPECT_EQ(G::descriptionOfVideo(video), "About it");
    EXPECT_EQ(G::uploadDateOfVideo(video), "May 17, 2013");
    EXPECT_EQ(G::commentURLOfVideo(video), "https://gdata.youtube.com/feeds/api/videos/abcdefghijk/comments");
    EXPECT_EQ(G::likeCountOfVideo(video), 10);
    EXPECT_EQ(G::dislikeCountOfVideo(video), 2);

    // The stored fields take the same thumbnail as thumbnailUrlOfVideo, the later of the two
    // widest.
    const auto fields = feedVideoFieldsOfVideo(video);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->videoID, "abcdefghijk");
    EXPECT_EQ(fields->title, "A title");
    EXPECT_EQ(fields->author, "Some Body");
    EXPECT_EQ(fields->thumbnailUrl, "http://i/hq2.jpg");
    EXPECT_EQ(fields->duration, 3725);
}

TEST_F(YCFeedStringGeneratorTest, EmptyValuesOfAnEmptyVideo)
{
    const Entry video(EntryKind::Video);
    EXPECT_EQ(G::videoIdOfVideo(video), std::nullopt);
    EXPECT_EQ(G::thumbnailLargestUrlOfVideo(video), std::nullopt);
    EXPECT_EQ(G::thumbnailLongUrlOfVideo(video), std::nullopt);
    EXPECT_EQ(G::titleOfVideo(video), "");
    EXPECT_EQ(G::authorOfVideo(video), "");
    EXPECT_EQ(G::authorIdOfVideo(video), "");
    EXPECT_EQ(G::durationNumberOfVideo(video), std::nullopt);
    // A missing duration is nullopt as a number but formats as "00:00", with no hours part.
    EXPECT_EQ(G::durationOfVideo(video), "00:00");
    // A missing view count is shown as zero views rather than left empty.
    EXPECT_EQ(G::viewCountOfVideo(video), "0 views");
    EXPECT_EQ(G::uploadDateOfVideo(video), std::nullopt);
    EXPECT_EQ(G::commentURLOfVideo(video), std::nullopt);
    EXPECT_EQ(G::likeCountOfVideo(video), std::nullopt);
    // No ID, nothing for the store to name its files after.
    EXPECT_EQ(feedVideoFieldsOfVideo(video), std::nullopt);
}

TEST_F(YCFeedStringGeneratorTest, LocalizedFormatsFollowLanguageAndLocale)
{
    const Entry video = fullVideo();
    Entry channel(EntryKind::Channel);
    // The channel's uploads come from this content feed link and its count hint of 4321.
    channel.addFeedLink({ platform::gdata::kSchemaRoot + std::string("#channel.content"), "", 4321 });
    const struct {
        const char* language;
        const char* locale;
        const char* views;
        const char* uploadDate;
        const char* videos;
    } cases[] = {
        { "en", "en_US", "1,234,567 views", "May 17, 2013", "4,321 videos" },
        { "de", "de_DE", "1,234,567 Aufrufe", "17. Mai 2013", "4,321 Videos" },
        // Language and locale are chosen apart: the texts follow the one, formats the other.
        { "de", "en_US", "1,234,567 Aufrufe", "May 17, 2013", "4,321 Videos" },
    };
    // Each pass sets the language and a locale that is restored when the pass ends, so the three
    // pairs are checked separately.
    for (const auto& c : cases) {
        platform::LanguageSwitcher::shared().setLanguage(c.language);
        platform::ScopedLocale locale(c.locale);
        EXPECT_EQ(G::viewCountOfVideo(video), c.views) << c.language << c.locale;
        EXPECT_EQ(G::uploadDateOfVideo(video), c.uploadDate) << c.language << c.locale;
        EXPECT_EQ(G::uploadCountOfChannel(channel, true), c.videos) << c.language << c.locale;
        // Without the noun the count carries no word to translate, so it is expected the same in
        // every row.
        EXPECT_EQ(G::uploadCountOfChannel(channel, false), "4,321");
    }
}

TEST_F(YCFeedStringGeneratorTest, ChannelsAndUsers)
{
    Entry channel(EntryKind::Channel);
    // A channel without authors has no title or author ID, while the subscriber count still reads
    // "0" and the user upload count is empty.
    EXPECT_EQ(G::titleOfChannel(channel), std::nullopt);
    EXPECT_EQ(G::authorOfChannel(channel), std::nullopt);
    EXPECT_EQ(G::uploadCountOfChannel(channel, true), std::nullopt);
    EXPECT_EQ(G::subscriberCountOfChannel(channel), "0");
    EXPECT_EQ(G::uploadCountOfUser(channel), "");

    channel.setThumbnailURL("http://i/photo.jpg");
    channel.setSummary("Channel summary");
    channel.addAuthor({ "Channel Name", "https://gdata.youtube.com/feeds/api/users/channelid" });
    // Only the first author is used for the title and the author ID.
    channel.addAuthor({ "Second", "https://gdata.youtube.com/feeds/api/users/second" });
    channel.addFeedLink({ "other", "", std::nullopt });
    channel.addFeedLink({ platform::gdata::kUserUploadsRel, "", 77 });
    channel.setChannelSubscriberCount(12000);
    channel.setChannelViewCount(5);
    EXPECT_EQ(G::thumbnailUrlOfChannel(channel), "http://i/photo.jpg");
    EXPECT_EQ(G::titleOfChannel(channel), "Channel Name");
    // The author ID is the segment after users/ in the first author's URI.
    EXPECT_EQ(G::authorOfChannel(channel), "channelid");
    EXPECT_EQ(G::descriptionOfChannel(channel), "Channel summary");
    // The first feed link counts even without a count hint.
    EXPECT_EQ(G::uploadCountOfChannel(channel, false), "0");
    EXPECT_EQ(G::subscriberCountOfChannel(channel), "12,000");
    EXPECT_EQ(G::viewCountOfChannel(channel), "5");
    // uploadCountOfUser looks for the link with the user-uploads relation, so it finds 77 even
    // though that link comes second.
    EXPECT_EQ(G::uploadCountOfUser(channel), "77");

    const struct {
        const char* uri;
        std::optional<std::string> channelID;
        const char* commentAuthorID;
    } uris[] = {
        { "https://gdata.youtube.com/feeds/api/users/someone", "someone", "someone" },
        // Channels need the secure scheme; comments take any scheme.
        { "http://gdata.youtube.com/feeds/api/users/someone", std::nullopt, "someone" },
        { "https://example.com/feeds/api/users/someone", std::nullopt, "" },
        { "someone", std::nullopt, "" },
        { "", std::nullopt, "" },
    };
    // Each URI is set as the only author of a comment entry and read both ways: as a channel
    // author, which needs the secure scheme, and as a comment author, which accepts either scheme
    // but still needs the feeds path on the service host.
    for (const auto& c : uris) {
        Entry author(EntryKind::Comment);
        author.addAuthor({ "Name", c.uri });
        EXPECT_EQ(G::authorOfChannel(author), c.channelID) << c.uri;
        EXPECT_EQ(G::authorIdOfComment(author), c.commentAuthorID) << c.uri;
    }
}

TEST_F(YCFeedStringGeneratorTest, UserIDsFollowTheServiceOverride)
{
    ASSERT_TRUE(ServiceEndpoints::configure(std::string("http://127.0.0.1:8080")));
    Entry channel(EntryKind::Channel);
    // The accepted user prefix follows the configured root, so an http URI under an http override
    // root is read for channels as well.
    channel.addAuthor({ "Name", "http://127.0.0.1:8080/feeds/api/users/someone" });
    EXPECT_EQ(G::authorOfChannel(channel), "someone");
    EXPECT_EQ(G::authorIdOfComment(channel), "someone");
    // Reset within the test because this fixture's TearDown does not restore the endpoints.
    ServiceEndpoints::setCurrent(ServiceEndpoints {});
}

TEST_F(YCFeedStringGeneratorTest, SubscriptionsPlaylistsAndComments)
{
    const struct {
        const char* title;
        const char* shown;
    } titles[] = { { "Activity of: somebody", "somebody" }, { "plain title", "plain title" }, { "a: b: c", "b: c" }, { "a:b", "a:b" }, { "", "" } };
    // The shown title is what follows the first colon and space, for example "a: b: c" gives "b:
    // c"; a colon without a space, as in "a:b", leaves the title unchanged.
    for (const auto& c : titles) {
        Entry subscription(EntryKind::Subscription);
        subscription.setTitle(c.title);
        EXPECT_EQ(G::titleOfSubscription(subscription), c.shown);
    }

    Entry playlist(EntryKind::PlaylistLink);
    // With no thumbnails both choices give an empty string rather than nullopt.
    EXPECT_EQ(G::thumbnailUrlOfPlaylist(playlist, false), "");
    EXPECT_EQ(G::thumbnailUrlOfPlaylist(playlist, true), "");
    EXPECT_EQ(G::authorOfPlaylist(playlist), "");
    playlist.addThumbnail({ "http://i/first.jpg", 120 });
    playlist.addThumbnail({ "http://i/last.jpg", 480 });
    playlist.addAuthor({ "Owner", "" });
    EXPECT_EQ(G::thumbnailUrlOfPlaylist(playlist, false), "http://i/first.jpg");
    // false picks the first thumbnail and true the last, whatever their widths.
    EXPECT_EQ(G::thumbnailUrlOfPlaylist(playlist, true), "http://i/last.jpg");
    // The author name is used even when its URI is empty.
    EXPECT_EQ(G::authorOfPlaylist(playlist), "Owner");

    Entry comment(EntryKind::Comment);
    EXPECT_EQ(G::authorOfComment(comment), "");
    // An empty comment gives empty text for both the author name and the author ID.
    EXPECT_EQ(G::authorIdOfComment(comment), "");
}
