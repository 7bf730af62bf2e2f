#include "core/YCApplication.h"

#include "core/ServiceEndpoints.h"
#include "core/VideoID.h"
#include "platform/app/Application.h"
#include "platform/foundation/NotificationCenter.h"

namespace kinora {

namespace {

constexpr std::size_t kVideoIDLength = 11;

} // namespace

YCApplication& YCApplication::shared()
{
    static YCApplication application;
    return application;
}

std::optional<std::string> YCApplication::videoIDOfLink(const std::string& url)
{
    static const std::string watchMarker = "watch?v=";
    if (auto at = url.find(watchMarker); at != std::string::npos) {
        std::string id = url.substr(at + watchMarker.size());
        if (auto ampersand = id.find('&'); ampersand != std::string::npos)
            id.resize(ampersand);
        // Only a well-formed ID names a video (it becomes a file name); a link with
        // anything else there is opened normally.
        if (!isValidVideoID(id))
            return std::nullopt;
        return id;
    }
    const std::string shortLinkPrefix = ServiceEndpoints::current().shortLinkHost + "/";
    if (auto at = url.find(shortLinkPrefix); at != std::string::npos) {
        const auto start = at + shortLinkPrefix.size();
        // Fewer than 11 characters, or 11 that are not an ID, name no video: open the
        // link normally.
        if (url.size() - start < kVideoIDLength || !isValidVideoID(std::string_view(url).substr(start, kVideoIDLength)))
            return std::nullopt;
        return url.substr(start, kVideoIDLength);
    }
    return std::nullopt;
}

bool YCApplication::openURL(const std::string& url)
{
    if (auto id = videoIDOfLink(url)) {
        platform::NotificationCenter::defaultCenter().post(KNApplicationOpenVideoIDNotification, this, { { "videoID", *id } });
        return true;
    }
    return platform::Application::shared().openURL(url);
}

bool YCApplication::openReviewURL()
{
    return platform::Application::shared().openURL(kReviewURL);
}

} // namespace kinora
