/*
 * Builds feed addresses as strings. Every method appends a path to feedRoot(), which reads
 * ServiceEndpoints at each call, and escapes caller-supplied segments with urlEncoded.
 */
#include "service/YCGDataServiceGoogleYoutube.h"

#include "core/ServiceEndpoints.h"
#include "core/YCRegionService.h"
#include "service/UrlEncoded.h"

namespace kinora {

std::string YCGDataServiceGoogleYoutube::feedRoot()
{
    const auto& endpoints = ServiceEndpoints::current();
    return endpoints.secureRoot(endpoints.feedHost) + "/feeds/";
}

std::string YCGDataServiceGoogleYoutube::youTubeURLForFeedID(const std::optional<std::string>& feedID, const std::optional<std::string>& regionID)
{
    // With no feed ID the plain video feed is returned, and any region is ignored.
    if (!feedID)
        return feedRoot() + "api/videos";
    std::string path = "standardfeeds/";
    // An empty region code counts as none, so no empty "//" segment appears. Feed F with region R
    // gives <root>api/standardfeeds/R/F.
    if (regionID && !regionID->empty())
        path += urlEncoded(*regionID) + "/";
    path += urlEncoded(*feedID);
    return feedRoot() + "api/" + path;
}

std::string YCGDataServiceGoogleYoutube::youTubeURLForFeedID(const std::optional<std::string>& feedID)
{
    // The region is read at each call, so a changed region applies to the next address.
    return youTubeURLForFeedID(feedID, YCRegionService::sharedInstance().regionCode());
}

std::string YCGDataServiceGoogleYoutube::youTubeURLForUserID(const std::string& userID, const std::optional<std::string>& userFeedID)
{
    std::string address = feedRoot() + "api/users/" + urlEncoded(userID);
    if (userFeedID)
        address += "/" + urlEncoded(*userFeedID);
    return address;
}

std::string YCGDataServiceGoogleYoutube::youTubeActivityFeedURLForUserID(const std::string& userID)
{
    return feedRoot() + "api/events?author=" + urlEncoded(userID);
}

std::string YCGDataServiceGoogleYoutube::youTubeURLForChannelsFeeds()
{
    return feedRoot() + "api/channels";
}

std::string YCGDataServiceGoogleYoutube::youTubeURLForVideoSearch()
{
    return feedRoot() + "api/videos";
}

} // namespace kinora
