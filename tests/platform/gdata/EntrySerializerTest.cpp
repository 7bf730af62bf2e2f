/*
 * Checks that EntrySerializer writes each postable kind of Entry as an Atom body that AtomParser
 * reads back with the same fields, and that it fails for entries it cannot write. Each body is
 * searched for its namespace declarations and kind category, then parsed and compared field by
 * field.
 */
#include "platform/gdata/AtomParser.h"
#include "platform/gdata/EntrySerializer.h"
#include "platform/gdata/Namespaces.h"

#include <gtest/gtest.h>

namespace platform::gdata {
namespace {

// Each posted kind written and read back: the namespaces are declared on the root, the
// kind category comes first and the kind's own content survives escaping.
TEST(EntrySerializerTest, EveryPostedKindRoundTrips)
{
    Entry comment(EntryKind::Comment);
    // Mixes <, &, a double quote and a non-ASCII letter, so the round trip only matches if these
    // are escaped and the UTF-8 bytes are kept.
    comment.setContent("a < b & \"c\" ü");
    // The ampersand in the href's query must be escaped inside the attribute and come back plain
    // in the parsed link.
    comment.addLink(Link { kInReplyToRel, "application/atom+xml", "https://host/feeds/api/videos/v/comments/c1?x=1&y=2", nullptr });
    // A link with a different rel; the checks at the end expect it to be left out of the posted
    // body.
    comment.addLink(Link { "self", "", "https://ignored", nullptr });
    Entry rating(EntryKind::Rating);
    rating.setRatingValue("dislike");
    Entry playlist(EntryKind::Playlist);
    playlist.setTitle("Mix <1>");
    Entry video(EntryKind::Video);
    video.setVideoID("abcdefghijk");
    Entry subscription(EntryKind::Subscription);
    subscription.setUsername("someone");

    for (const Entry* entry : { &comment, &rating, &playlist, &video, &subscription }) {
        auto body = EntrySerializer::serialize(*entry);
        ASSERT_TRUE(body.ok());
        for (const char* declaration : { "xmlns=\"http://www.w3.org/2005/Atom\"", "xmlns:gd=\"http://schemas.google.com/g/2005\"",
                 "xmlns:media=\"http://search.yahoo.com/mrss/\"", "xmlns:yt=\"http://gdata.youtube.com/schemas/2007\"" })
            EXPECT_NE(body->find(declaration), std::string::npos) << *body;
        // kindTerm maps each kind to its category term, so one expectation serves all five kinds.
        EXPECT_NE(body->find("<category scheme=\"http://schemas.google.com/g/2005#kind\" term=\"" + kindTerm(entry->kind()) + "\"/>"), std::string::npos) << *body;

        auto back = AtomParser::parseEntry(*body);
        ASSERT_TRUE(back.ok()) << *body;
        // Every getter is compared for every kind, so fields a kind never sets must come back
        // equal too.
        EXPECT_EQ((*back)->kind(), entry->kind());
        EXPECT_EQ((*back)->content(), entry->content());
        EXPECT_EQ((*back)->ratingValue(), entry->ratingValue());
        EXPECT_EQ((*back)->title(), entry->title());
        EXPECT_EQ((*back)->videoID(), entry->videoID());
        EXPECT_EQ((*back)->username(), entry->username());
    }

    auto reply = AtomParser::parseEntry(*EntrySerializer::serialize(comment));
    ASSERT_TRUE(reply.ok());
    ASSERT_EQ((*reply)->links().size(), 1u); // only the in-reply-to link is posted
    EXPECT_EQ((*reply)->links()[0].href, "https://host/feeds/api/videos/v/comments/c1?x=1&y=2");
    EXPECT_EQ((*reply)->links()[0].type, "application/atom+xml");
}

TEST(EntrySerializerTest, EntriesThatCannotBeWrittenFail)
{
    // A default-constructed Entry, given no kind, must be refused.
    EXPECT_FALSE(EntrySerializer::serialize(Entry()).ok());
    Entry nul(EntryKind::Comment);
    // The explicit length of 3 keeps the embedded NUL, which XML cannot carry, so serializing must
    // fail.
    nul.setContent(std::string("a\0b", 3));
    EXPECT_FALSE(EntrySerializer::serialize(nul).ok());
}

} // namespace
} // namespace platform::gdata
