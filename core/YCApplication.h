#pragma once

#include <optional>
#include <string>

namespace kinora {

inline constexpr const char* KNApplicationOpenVideoIDNotification = "KNApplicationOpenVideoIDNotification";

// The application object. Links the application would hand to the desktop pass through
// openURL(): links to a video of the service are turned into an in-application event
// instead. Its address is the object of the region and link notifications.
class YCApplication {
public:
    static YCApplication& shared();

    // Posts KNApplicationOpenVideoIDNotification with {"videoID": ID} and returns true for
    // a video link; otherwise opens the URL normally and returns that result.
    bool openURL(const std::string& url);
    // Opens the product's review page.
    bool openReviewURL();

    // The video ID that openURL() would announce for this link, or nothing when the link
    // would be opened normally. A watch link ("watch?v=") names the video ID that follows
    // the marker up to a further parameter ("&"), a fragment ("#") or the end; a short link
    // (the configured short-link host or the service's own, then "/") names the 11
    // characters after it. Either must be a video ID (isValidVideoID).
    static std::optional<std::string> videoIDOfLink(const std::string& url);

    static constexpr const char* kReviewURL = "https://apps.kinora.app/review";
};

} // namespace kinora
