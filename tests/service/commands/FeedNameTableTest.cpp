/*
 * Checks that FeedNameTable::shared().resolve turns a feed name or address, plus region and time
 * options, into a FeedRequest with the right address, query parameters, entry kind and page size,
 * and that it refuses bad names, options and addresses off the API base. SetUp points
 * ServiceEndpoints at a local base and TearDown resets it, so every expected address starts with
 * that base. The AppEnvironment member gives each test fresh preferences and a main run loop. The
 * last test covers TextTable's column widths, cutting and escaping.
 */
#include "service/commands/FeedNameTable.h"
#include "service/commands/TextTable.h"

#include "core/ServiceEndpoints.h"
#include "core/YCRegionService.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kinora;

namespace {

class FeedNameTableTest : public ::testing::Test {
protected:
    // The check sits in SetUp so a refused configuration stops the test before any resolve runs.
    // The base given here must match the api prefix that the cases spell out.
    void SetUp() override { ASSERT_TRUE(ServiceEndpoints::configure(std::string("http://127.0.0.1:9"))); }
    // Resetting to a default ServiceEndpoints keeps this base address from carrying over into
    // later tests in the same process.
    void TearDown() override { ServiceEndpoints::setCurrent(ServiceEndpoints {}); }

    // Members are built when the fixture is constructed, before SetUp, so directories and defaults
    // are in place when the endpoints are configured.
    kinora::testing::AppEnvironment environment;
};

using Parameters = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST_F(FeedNameTableTest, NamesAndAddresses)
{
    // Every expected address is built on this prefix, which is the configured base plus the API
    // path.
    const std::string api = "http://127.0.0.1:9/feeds/api/";
    const struct {
        std::string text;
        FeedNameOptions options;
        std::string address;
        Parameters parameters;
        FeedEntryKind kind;
        // 24 for every case here except the movie chart, which asks for 50.
        int pageSize;
    } cases[] = {
        { "trending", {}, api + "standardfeeds/on_the_web", {}, FeedEntryKind::Video, 24 },
        { "featured", { "DE", "today" }, api + "standardfeeds/DE/recently_featured", { { "time", "today" } }, FeedEntryKind::Video, 24 },
        { "top_rated", { std::nullopt, "all_time" }, api + "standardfeeds/top_rated", { { "time", "all_time" } }, FeedEntryKind::Video, 24 },
        { "most_viewed", { "US", std::nullopt }, api + "standardfeeds/US/most_viewed", {}, FeedEntryKind::Video, 24 },
        { "most_recent", {}, api + "standardfeeds/most_recent", {}, FeedEntryKind::Video, 24 },
        { "category:Music", {}, api + "standardfeeds/recently_featured_Music", {}, FeedEntryKind::Video, 24 },
        { "category:Music:most_popular", { "GB", "this_week" }, api + "standardfeeds/GB/most_popular_Music", { { "time", "this_week" } },
            FeedEntryKind::Video, 24 },
        { "movies:drama", {}, api + "charts/movies/trending?paid-content=false&hl=en&movie-genre=drama", {}, FeedEntryKind::Video, 50 },
        { "/feeds/api/users/someone/playlists", {}, api + "users/someone/playlists", {}, FeedEntryKind::Playlist, 24 },
        { api + "channels?q=x", {}, api + "channels?q=x", {}, FeedEntryKind::Channel, 24 },
        { api + "videos/abcdefghijk/comments", {}, api + "videos/abcdefghijk/comments", {}, FeedEntryKind::Comment, 24 },
        { api + "events?author=someone", {}, api + "events?author=someone", {}, FeedEntryKind::Activity, 24 },
        { api + "users/default/subscriptions", {}, api + "users/default/subscriptions", {}, FeedEntryKind::Subscription, 24 },
        { api + "users/someone", {}, api + "users/someone", {}, FeedEntryKind::Profile, 24 },
    };
    // Each case shows one rule. A bare name maps to a standard feed path, for example trending to
    // on_the_web and featured to recently_featured. A region option becomes a path segment before
    // the feed name, and a time option becomes a time parameter. In "category:X[:feed]" the
    // category is appended to the feed name, with recently_featured as the default. "movies:genre"
    // builds a chart query. Addresses on the base pass through, and their kind comes from their
    // path.
    for (const auto& c : cases) {
        auto request = FeedNameTable::shared().resolve(c.text, c.options);
        // ASSERT stops at the first case that does not resolve and prints the error's description,
        // because the field checks below read through the result.
        ASSERT_TRUE(request) << c.text << ": " << request.error().localizedDescription();
        EXPECT_EQ(request->address, c.address);
        EXPECT_EQ(request->parameters, c.parameters) << c.text;
        EXPECT_EQ(request->kind, c.kind) << c.text;
        EXPECT_EQ(request->pageSize, c.pageSize) << c.text;
    }
}

// A region set in the region service fills the region segment when the options carry none. Here
// "Germany" becomes the DE segment.
TEST_F(FeedNameTableTest, RegionServiceAppliesWithoutRegionOption)
{
    YCRegionService::sharedInstance().setRegion(std::string("Germany"));
    auto request = FeedNameTable::shared().resolve("top_rated", {});
    // The region is cleared before any assertion, so a failing ASSERT cannot return early and
    // leave it set for later tests.
    YCRegionService::sharedInstance().setRegion(std::nullopt);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->address, "http://127.0.0.1:9/feeds/api/standardfeeds/DE/top_rated");
}

// Every case must fail. The inputs are an unknown name; an empty or unknown category part; a
// category or genre holding '/' or '&='; a time option outside the known set; a region given as a
// full name or in lower case; an address on another host or outside the API path; and an address
// holding a space.
TEST_F(FeedNameTableTest, RefusesBadInput)
{
    const struct {
        std::string text;
        FeedNameOptions options;
    } cases[] = {
        { "nonsense", {} },
        { "category:", {} },
        { "category:Music:worst", {} },
        { "category:a/b", {} },
        { "movies:", {} },
        { "movies:x&y=1", {} },
        { "featured", { std::nullopt, std::string("yesterday") } },
        { "featured", { std::string("Germany"), std::nullopt } },
        { "featured", { std::string("de"), std::nullopt } },
        // Addresses on other hosts would receive the developer key and the authorization.
        { "https://example.com/feeds/api/videos", {} },
        { "http://127.0.0.1:9/other", {} },
        { "/feeds/api/videos?q=a b", {} },
    };
    for (const auto& c : cases) {
        auto request = FeedNameTable::shared().resolve(c.text, c.options);
        EXPECT_FALSE(request) << c.text;
    }
}

TEST_F(FeedNameTableTest, OtherModulesAddNames)
{
    FeedNameTable table = FeedNameTable::shared();
    // An entry is two strings and a resolver. This resolver ignores its text and options and
    // always returns one fixed address.
    table.add({ "favorites", "favorites", [](const std::string&, const FeedNameOptions&) -> platform::Result<FeedRequest> {
                   FeedRequest request;
                   request.address = "http://127.0.0.1:9/feeds/api/users/default/favorites";
                   return request;
               } });
    auto request = table.resolve("favorites", {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->address, "http://127.0.0.1:9/feeds/api/users/default/favorites");
    // The added name also shows up in the usage text that the table builds.
    EXPECT_NE(table.usages().find("favorites"), std::string::npos);
}

// Widths are counted in characters, not bytes, so "Grüße" pads like a five-letter word. The limit
// of 8 cuts "A very long title" to seven characters plus an ellipsis. A newline becomes a space,
// and control bytes print as backslash escapes that count toward the width: "\x1b[2J" is 7
// characters plus the ellipsis. Columns are joined by two spaces, and the last column is not
// padded.
TEST(TextTable, AlignsColumnsByCharactersAndCutsLongCells)
{
    TextTable table({ "ID", "Title", "Views" }, 8);
    table.addRow({ "a", "Grüße", "1" });
    table.addRow({ "bbb", "A very long title", "1,234" });
    table.addRow({ "c", "two\nlines", "" });
    // Remote text cannot send escape sequences to the terminal: they show as escapes.
    table.addRow({ "d", "\x1b[2Jx\xc2\x9b" "1m", "\x7f" });
    std::ostringstream out;
    table.print(out);
    EXPECT_EQ(out.str(),
        "ID   Title     Views\n"
        "a    Grüße     1\n"
        "bbb  A very …  1,234\n"
        "c    two lin…  \n"
        "d    \\x1b[2J…  \\x7f\n");
}
