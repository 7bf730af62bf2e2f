/*
 * Maps the feed enums to their ID strings and builds each feed address from
 * YCGDataServiceGoogleYoutube's builders or its feed root. IDs placed directly into a path or
 * query are escaped with urlEncoded. The overloads without a region read the region service's code
 * at each call. The related, comments, ratings and comment addresses all extend singleVideo, so
 * they share its escaped video ID.
 */
#include "service/FeedAddresses.h"

#include "core/ServiceEndpoints.h"
#include "core/YCRegionService.h"
#include "platform/net/UrlOrigin.h"
#include "service/UrlEncoded.h"
#include "service/YCGDataServiceGoogleYoutube.h"

namespace kinora {

const char* FeedAddresses::feedID(StandardFeed feed)
{
    switch (feed) {
    case StandardFeed::Trending: return "on_the_web";
    case StandardFeed::Featured: return "recently_featured";
    case StandardFeed::TopRated: return "top_rated";
    case StandardFeed::MostViewed: return "most_viewed";
    case StandardFeed::MostRecent: return "most_recent";
    }
    // Only reached for a value outside the enumerators, such as one cast from an integer; it falls
    // back to the featured feed.
    return "recently_featured";
}

const char* FeedAddresses::segment(CategoryFeed feed)
{
    switch (feed) {
    case CategoryFeed::RecentlyFeatured: return "recently_featured";
    case CategoryFeed::TopRated: return "top_rated";
    case CategoryFeed::MostPopular: return "most_popular";
    }
    // A segment index outside 0 to 2 cast to the enum ends here and gets the recently featured
    // view.
    return "recently_featured";
}

std::string FeedAddresses::standardFeed(StandardFeed feed)
{
    return standardFeed(feed, YCRegionService::sharedInstance().regionCode());
}

std::string FeedAddresses::standardFeed(StandardFeed feed, const std::optional<std::string>& regionCode)
{
    return YCGDataServiceGoogleYoutube::youTubeURLForFeedID(std::string(feedID(feed)), regionCode);
}

std::string FeedAddresses::categoryFeed(CategoryFeed feed, const std::string& categoryCode)
{
    return categoryFeed(feed, categoryCode, YCRegionService::sharedInstance().regionCode());
}

std::string FeedAddresses::categoryFeed(CategoryFeed feed, const std::string& categoryCode, const std::optional<std::string>& regionCode)
{
    // The category code is escaped together with the feed ID by the builder.
    return YCGDataServiceGoogleYoutube::youTubeURLForFeedID(std::string(segment(feed)) + "_" + categoryCode, regionCode);
}

std::string FeedAddresses::trendingMovies(const std::string& genreCode)
{
    // Only the genre code varies and is escaped as a query value; the other parameters are fixed.
    return YCGDataServiceGoogleYoutube::feedRoot() + "api/charts/movies/trending?paid-content=false&hl=en&movie-genre=" + urlEncoded(genreCode);
}

std::string FeedAddresses::videoSearch()
{
    return YCGDataServiceGoogleYoutube::youTubeURLForVideoSearch();
}

std::string FeedAddresses::channelSearch()
{
    return YCGDataServiceGoogleYoutube::youTubeURLForChannelsFeeds();
}

std::string FeedAddresses::singleVideo(const std::string& videoID)
{
    // The video ID is escaped, so a "/" in it stays inside a single path segment.
    return YCGDataServiceGoogleYoutube::feedRoot() + "api/videos/" + urlEncoded(videoID);
}

std::string FeedAddresses::relatedVideos(const std::string& videoID)
{
    return singleVideo(videoID) + "/related";
}

std::string FeedAddresses::comments(const std::string& videoID)
{
    return singleVideo(videoID) + "/comments";
}

std::string FeedAddresses::ratings(const std::string& videoID)
{
    return singleVideo(videoID) + "/ratings";
}

std::string FeedAddresses::comment(const std::string& videoID, const std::string& commentID)
{
    // The comment ID is escaped here; the video ID was already escaped by singleVideo.
    return comments(videoID) + "/" + urlEncoded(commentID);
}

std::string FeedAddresses::userProfile(const std::string& userID)
{
    // The user ID is handed to the builder as it is.
    return YCGDataServiceGoogleYoutube::youTubeURLForUserID(userID);
}

std::string FeedAddresses::userFeed(const std::string& userID, const std::string& feed)
{
    return YCGDataServiceGoogleYoutube::youTubeURLForUserID(userID, feed);
}

std::string FeedAddresses::activity(const std::string& userID)
{
    return YCGDataServiceGoogleYoutube::youTubeActivityFeedURLForUserID(userID);
}

bool FeedAddresses::isOnFeedHost(const std::string& url)
{
    const auto endpoints = ServiceEndpoints::current();
    // Compares against the secure root of the current feed host. An address with a different
    // scheme or port is therefore not on the feed host, even with the same host name.
    return platform::net::isSameOrigin(url, endpoints.secureRoot(endpoints.feedHost));
}

} // namespace kinora
