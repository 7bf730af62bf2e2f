#pragma once

#include <optional>
#include <string>

namespace kinora {

// Every feed address the screens and commands use, composed from the address builders of
// YCGDataServiceGoogleYoutube. IDs are escaped where they enter a path or a query value,
// so an ID can never add a path segment or a parameter.
class FeedAddresses {
public:
    enum class StandardFeed { Trending, Featured, TopRated, MostViewed, MostRecent };
    // The category lists' three views, by segment index.
    enum class CategoryFeed { RecentlyFeatured = 0, TopRated = 1, MostPopular = 2 };

    static constexpr int kMoviesPageSize = 50;
    static constexpr int kWatchLaterPageSize = 50;
    static constexpr int kPlaylistItemsPageSize = 50;

    static const char* feedID(StandardFeed);
    static const char* segment(CategoryFeed);

    // The region is the region service's code unless given.
    static std::string standardFeed(StandardFeed);
    static std::string standardFeed(StandardFeed, const std::optional<std::string>& regionCode);
    static std::string categoryFeed(CategoryFeed, const std::string& categoryCode);
    static std::string categoryFeed(CategoryFeed, const std::string& categoryCode, const std::optional<std::string>& regionCode);

    static std::string trendingMovies(const std::string& genreCode);
    static std::string videoSearch();
    static std::string channelSearch();
    static std::string singleVideo(const std::string& videoID);
    static std::string relatedVideos(const std::string& videoID);
    static std::string comments(const std::string& videoID);
    static std::string ratings(const std::string& videoID);
    // The href of a reply's in-reply-to link.
    static std::string comment(const std::string& videoID, const std::string& commentID);

    static std::string userProfile(const std::string& userID);
    static std::string userFeed(const std::string& userID, const std::string& feed);
    static std::string activity(const std::string& userID);

    // The signed-in user's feeds ("default").
    static std::string myProfile() { return userProfile("default"); }
    static std::string myFeed(const std::string& feed) { return userFeed("default", feed); }
    static std::string newSubscriptionVideos() { return myFeed("newsubscriptionvideos"); }

    // Whether an address (one taken from a document, such as a next, edit or content
    // link) has the feed root's origin: scheme, host and port.
    static bool isOnFeedHost(const std::string& url);
};

} // namespace kinora
