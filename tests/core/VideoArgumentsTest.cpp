/*
 * Runs VideoArguments::videoID over bare IDs and links, with the endpoints pointed at a loopback
 * override for each case. It then checks that videoIDs drops repeats, keeps the order given and
 * fails as a whole on one bad argument.
 */
#include "core/ServiceEndpoints.h"
#include "core/VideoArguments.h"

#include <gtest/gtest.h>

using namespace kinora;

namespace {

struct Case {
    const char* name;
    std::string argument;
    // Left empty when the argument must be refused.
    std::optional<std::string> id;
};

// Printed by name, so a failing case names itself.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VideoArgumentsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ServiceEndpoints::setCurrent(*ServiceEndpoints::withOverride("http://127.0.0.1:8080")); }
    void TearDown() override { ServiceEndpoints::setCurrent({}); }
};

} // namespace

// An ID as it stands, or the ID of any link the application intercepts; nothing else.
TEST_P(VideoArgumentsTest, TakesIDsAndVideoLinksOnly)
{
    const auto& c = GetParam();
    const auto id = VideoArguments::videoID(c.argument);
    if (!c.id) {
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error().localizedDescription(), "\"" + c.argument + "\" is neither a video ID nor a video link");
        return;
    }
    ASSERT_TRUE(id) << id.error().localizedDescription();
    EXPECT_EQ(*id, *c.id);
}

// A watch link is taken on any host, but a bare path counts as a short link only on the short-link
// host (otherLink). An ID has exactly eleven characters, as the abc case and the twelve-letter
// case show.
INSTANTIATE_TEST_SUITE_P(Arguments, VideoArgumentsTest,
    ::testing::Values(Case { "id", "abcdefghijk", "abcdefghijk" }, Case { "idWithDashes", "-bcdefgh_jk", "-bcdefgh_jk" },
        Case { "watchLink", "http://127.0.0.1:8080/watch?v=abcdefghijk&t=3", "abcdefghijk" },
        Case { "watchLinkElsewhere", "https://example.com/watch?v=abcdefghijk", "abcdefghijk" },
        Case { "shortLink", "http://127.0.0.1:8080/abcdefghijk?t=10", "abcdefghijk" },
        Case { "pathInWatchLink", "https://example.com/watch?v=../../etc/passwd", std::nullopt },
        Case { "shortID", "abc", std::nullopt }, Case { "longID", "abcdefghijkl", std::nullopt },
        Case { "empty", "", std::nullopt }, Case { "path", "../../etc/pa", std::nullopt },
        Case { "escape", "\x1b[31mabcdef", std::nullopt }, Case { "otherLink", "https://example.com/abcdefghijk", std::nullopt }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(VideoArguments, NamesEachVideoOnceInTheOrderGiven)
{
    ServiceEndpoints::setCurrent({});
    // Under the defaults the youtu.be link names the first ID again, so it is dropped. The result
    // keeps order of first appearance: bbbbbbbbbbb, then aaaaaaaaaaa.
    auto ids = VideoArguments::videoIDs({ "bbbbbbbbbbb", "aaaaaaaaaaa", "https://youtu.be/bbbbbbbbbbb", "aaaaaaaaaaa" });
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<std::string> { "bbbbbbbbbbb", "aaaaaaaaaaa" }));
    auto refused = VideoArguments::videoIDs({ "aaaaaaaaaaa", "nope" });
    ASSERT_FALSE(refused);
    // The error quotes the argument that failed, not the ones accepted before it.
    EXPECT_EQ(refused.error().localizedDescription(), "\"nope\" is neither a video ID nor a video link");
}
