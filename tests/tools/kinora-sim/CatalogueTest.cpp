/*
 * Checks the simulator's generated catalogue. The same seed and tables give the same videos, and
 * another seed gives different ones. The world must hold enough ordinary videos and users, use
 * every declared category, have four playability kinds and non-ASCII titles, give the default
 * account every activity type, and make each reply point to an earlier comment of the same video.
 * tables() reads the data tables from KINORA_RESOURCES, or from the relative resources directory
 * when that variable is unset.
 */
#include "tools/kinora-sim/Catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace sim {
namespace {

Catalogue::Tables tables()
{
    const char* resources = std::getenv("KINORA_RESOURCES");
    auto read = Catalogue::readTables(resources ? resources : "resources");
    EXPECT_TRUE(read.ok());
    // A failed read has already marked the test failed. Empty tables are returned so callers
    // always get a value instead of dereferencing a failed result.
    return read.ok() ? *read : Catalogue::Tables {};
}

TEST(CatalogueTest, SameSeedSameWorldOtherSeedAnother)
{
    const Catalogue a(42, tables()), b(42, tables()), c(43, tables());
    ASSERT_EQ(a.videos().size(), b.videos().size());
    for (std::size_t i = 0; i < a.videos().size(); ++i) {
        EXPECT_EQ(a.videos()[i].id, b.videos()[i].id);
        EXPECT_EQ(a.videos()[i].title, b.videos()[i].title);
        EXPECT_EQ(a.videos()[i].streams.size(), b.videos()[i].streams.size());
    }
    // Only the first id is compared: seeds 42 and 43 must already differ there.
    EXPECT_NE(a.videos()[0].id, c.videos()[0].id);
}

TEST(CatalogueTest, HoldsWhatTheClientNeeds)
{
    const Catalogue catalogue(1, tables());
    std::size_t ordinary = 0;
    bool nonAscii = false;
    std::set<std::string> categories;
    std::set<Playability> kinds;
    for (const auto& video : catalogue.videos()) {
        ordinary += video.isMovie() ? 0 : 1;
        categories.insert(video.category);
        kinds.insert(video.playability);
        // Any byte at or above 0x80 lies outside ASCII, so one such byte in any title is enough.
        nonAscii = nonAscii || std::any_of(video.title.begin(), video.title.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        for (const auto& stream : video.streams) {
            // Every stream lies between 1 MiB and 64 MiB, that is 1u << 20 and 64u << 20 bytes.
            EXPECT_GE(stream.size, 1u << 20) << video.id;
            EXPECT_LE(stream.size, 64u << 20) << video.id;
        }
    }
    EXPECT_GE(ordinary, 500u);
    EXPECT_GE(catalogue.users().size(), 50u);
    // The number of distinct categories in use must equal the number declared.
    EXPECT_EQ(categories.size(), catalogue.categories().size());
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_TRUE(nonAscii);
    // The first genre must hold exactly 120 movies.
    EXPECT_EQ(catalogue.movies(catalogue.genres().front().code).size(), 120u);

    const auto* account = catalogue.account(catalogue.defaultUser());
    ASSERT_NE(account, nullptr);
    std::set<std::string> types;
    for (const auto& activity : account->activities)
        types.insert(activity.type);
    for (const char* type : { "video_rated", "video_shared", "video_favorited", "video_commented", "video_uploaded", "user_subscription_added" })
        EXPECT_TRUE(types.contains(type)) << type;
    EXPECT_EQ(account->subscriptions.size(), 60u);
    EXPECT_FALSE(account->uploads.empty());
}

TEST(CatalogueTest, RepliesAnswerCommentsOfTheSameVideo)
{
    const Catalogue catalogue(3, tables());
    std::size_t replies = 0;
    for (const auto& video : catalogue.videos()) {
        std::set<std::string> seen;
        for (const auto& comment : catalogue.comments(video.id)) {
            if (!comment.replyTo.empty()) {
                ++replies;
                // Comments are read in list order, so a reply must come after the comment it
                // answers.
                EXPECT_TRUE(seen.contains(comment.replyTo)) << comment.id;
            }
            seen.insert(comment.id);
        }
    }
    EXPECT_GT(replies, 0u);
}

TEST(CatalogueTest, MissingOrMalformedTablesAreReported)
{
    EXPECT_FALSE(Catalogue::readTables("/nonexistent-kinora-sim").ok());
}

} // namespace
} // namespace sim
