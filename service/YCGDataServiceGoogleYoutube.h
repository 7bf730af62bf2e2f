#pragma once

#include <optional>
#include <string>

namespace kinora {

// The addresses of the service's feed interface: the region-aware standard feeds and the
// user, activity, channel-search and video-search feeds. Every address starts at the
// feed root, "<scheme>://<feed host>/feeds/", taken from ServiceEndpoints so that a
// service override reaches every feed.
class YCGDataServiceGoogleYoutube {
public:
    static std::string feedRoot();

    // <root>api/standardfeeds/<region>/<feed>, without the region segment when there is
    // no region code; <root>api/videos without a feed ID.
    static std::string youTubeURLForFeedID(const std::optional<std::string>& feedID, const std::optional<std::string>& regionID);
    // The same with the region chosen in the region service.
    static std::string youTubeURLForFeedID(const std::optional<std::string>& feedID);

    // <root>api/users/<user>[/<feed>]; the user ID is escaped for a path.
    static std::string youTubeURLForUserID(const std::string& userID, const std::optional<std::string>& userFeedID = std::nullopt);
    // <root>api/events?author=<user>; the user ID is escaped as a query value.
    static std::string youTubeActivityFeedURLForUserID(const std::string& userID);
    // <root>api/channels
    static std::string youTubeURLForChannelsFeeds();
    // <root>api/videos
    static std::string youTubeURLForVideoSearch();
};

} // namespace kinora
