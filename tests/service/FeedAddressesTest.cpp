/*
 * Checks that the feed address builders produce the expected URLs: standard and category feeds
 * with and without a region, the region taken from the region service when none is passed, the
 * per-video, per-user and own-account feeds, percent-encoding of caller-supplied IDs, and the root
 * that a configured endpoint override sets. Every test starts and ends on default endpoints, so an
 * override set in one test cannot change the addresses expected in another.
 */
#include "service/FeedAddresses.h"
#include "service/YCGDataServiceGoogleYoutube.h"

#include "core/ServiceEndpoints.h"
#include "core/YCRegionService.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;

namespace {

class FeedAddressesTest : public ::testing::Test {
protected:
    // FollowTheServiceOverride configures a loopback root, and the endpoints are process-wide, so
    // they are reset both before and after each test.
    void SetUp() override { ServiceEndpoints::setCurrent(ServiceEndpoints {}); }
    void TearDown() override { ServiceEndpoints::setCurrent(ServiceEndpoints {}); }

    kinora::testing::AppEnvironment environment;
};

} // namespace

TEST_F(FeedAddressesTest, StandardFeedsWithAndWithoutRegion)
{
    using F = FeedAddresses::StandardFeed;
    const std::string root = "https://gdata.youtube.com/feeds/api/standardfeeds/";
    // An empty region string gives the same address as no region, so the region segment is added
    // only for a non-empty code.
    EXPECT_EQ(FeedAddresses::standardFeed(F::TopRated, std::nullopt), root + "top_rated");
    EXPECT_EQ(FeedAddresses::standardFeed(F::TopRated, std::string()), root + "top_rated");
    // Trending is sent as on_the_web and Featured as recently_featured, so the enum names differ
    // from the path names.
    EXPECT_EQ(FeedAddresses::standardFeed(F::Trending, "DE"), root + "DE/on_the_web");
    EXPECT_EQ(FeedAddresses::standardFeed(F::Featured, "JP"), root + "JP/recently_featured");
    EXPECT_EQ(FeedAddresses::standardFeed(F::MostViewed, "US"), root + "US/most_viewed");
    EXPECT_EQ(FeedAddresses::standardFeed(F::MostRecent, std::nullopt), root + "most_recent");
    // Category feeds append an underscore and the category name to the feed name, with the region
    // segment placed before it as for standard feeds.
    EXPECT_EQ(FeedAddresses::categoryFeed(FeedAddresses::CategoryFeed::RecentlyFeatured, "Music", "GB"), root + "GB/recently_featured_Music");
    EXPECT_EQ(FeedAddresses::categoryFeed(FeedAddresses::CategoryFeed::TopRated, "Comedy", std::nullopt), root + "top_rated_Comedy");
    EXPECT_EQ(FeedAddresses::categoryFeed(FeedAddresses::CategoryFeed::MostPopular, "Sports", std::nullopt), root + "most_popular_Sports");
    // With no feed ID the builder returns the plain videos feed and ignores the region it is
    // given.
    EXPECT_EQ(YCGDataServiceGoogleYoutube::youTubeURLForFeedID(std::nullopt, "DE"), "https://gdata.youtube.com/feeds/api/videos");
}

TEST_F(FeedAddressesTest, RegionComesFromTheRegionService)
{
    using F = FeedAddresses::StandardFeed;
    // Cleared first because the region service is shared and the fixture does not reset it; the
    // same call at the end keeps later tests from seeing a region.
    YCRegionService::sharedInstance().setRegion(std::nullopt);
    EXPECT_EQ(FeedAddresses::standardFeed(F::TopRated), "https://gdata.youtube.com/feeds/api/standardfeeds/top_rated");
    // The region is set by name and shows up as the two-letter code, so "Germany" turns into the
    // DE segment of the address.
    YCRegionService::sharedInstance().setRegion(std::string("Germany"));
    EXPECT_EQ(FeedAddresses::standardFeed(F::TopRated), "https://gdata.youtube.com/feeds/api/standardfeeds/DE/top_rated");
    // With a feed ID and no region argument, the ID goes under standardfeeds with the region
    // currently held by the service.
    EXPECT_EQ(YCGDataServiceGoogleYoutube::youTubeURLForFeedID(std::string("most_viewed")),
        "https://gdata.youtube.com/feeds/api/standardfeeds/DE/most_viewed");
    YCRegionService::sharedInstance().setRegion(std::nullopt);
}

TEST_F(FeedAddressesTest, EveryOtherAddress)
{
    const std::string api = "https://gdata.youtube.com/feeds/api/";
    const struct {
        std::string address;
        std::string expected;
    } cases[] = {
        { FeedAddresses::trendingMovies("drama"), api + "charts/movies/trending?paid-content=false&hl=en&movie-genre=drama" },
        { FeedAddresses::videoSearch(), api + "videos" },
        { FeedAddresses::channelSearch(), api + "channels" },
        { FeedAddresses::singleVideo("abcdefghijk"), api + "videos/abcdefghijk" },
        { FeedAddresses::relatedVideos("abcdefghijk"), api + "videos/abcdefghijk/related" },
        { FeedAddresses::comments("abcdefghijk"), api + "videos/abcdefghijk/comments" },
        { FeedAddresses::ratings("abcdefghijk"), api + "videos/abcdefghijk/ratings" },
        { FeedAddresses::comment("abcdefghijk", "c123"), api + "videos/abcdefghijk/comments/c123" },
        { FeedAddresses::userProfile("someone"), api + "users/someone" },
        { FeedAddresses::userFeed("someone", "uploads"), api + "users/someone/uploads" },
        { FeedAddresses::userFeed("someone", "playlists"), api + "users/someone/playlists" },
        { FeedAddresses::activity("someone"), api + "events?author=someone" },
        { FeedAddresses::myProfile(), api + "users/default" },
        { FeedAddresses::myFeed("watch_later"), api + "users/default/watch_later" },
        { FeedAddresses::newSubscriptionVideos(), api + "users/default/newsubscriptionvideos" },
        // IDs cannot add path segments or parameters.
        { FeedAddresses::singleVideo("../users/default"), api + "videos/..%2Fusers%2Fdefault" },
        { FeedAddresses::userFeed("a b/c?d", "uploads"), api + "users/a%20b%2Fc%3Fd/uploads" },
        { FeedAddresses::activity("x&inline=false"), api + "events?author=x%26inline%3Dfalse" },
        { FeedAddresses::trendingMovies("a&b"), api + "charts/movies/trending?paid-content=false&hl=en&movie-genre=a%26b" },
        { FeedAddresses::standardFeed(FeedAddresses::StandardFeed::TopRated, "D/E"), api + "standardfeeds/D%2FE/top_rated" },
    };
    // Each builder's result is compared with its expected address; the last five rows pass
    // separators, spaces and query characters inside IDs and expect them percent-encoded.
    for (const auto& c : cases)
        EXPECT_EQ(c.address, c.expected);
}

TEST_F(FeedAddressesTest, FollowTheServiceOverride)
{
    // configure returns true once the root is accepted; from then on feedRoot is that root plus
    // /feeds/, and the builders append api/ and the path to it.
    ASSERT_TRUE(ServiceEndpoints::configure(std::string("http://127.0.0.1:9999")));
    EXPECT_EQ(YCGDataServiceGoogleYoutube::feedRoot(), "http://127.0.0.1:9999/feeds/");
    EXPECT_EQ(FeedAddresses::relatedVideos("abcdefghijk"), "http://127.0.0.1:9999/feeds/api/videos/abcdefghijk/related");
}
