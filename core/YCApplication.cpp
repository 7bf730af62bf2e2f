#include "core/YCApplication.h"

#include "core/ServiceEndpoints.h"
#include "core/VideoID.h"
#include "platform/app/Application.h"
#include "platform/foundation/NotificationCenter.h"

#include <string_view>
#include <vector>

namespace kinora {

namespace {

constexpr std::size_t kVideoIDLength = 11;

// The video ID at start: its 11 characters, when they are all of the ID's alphabet.
std::optional<std::string> videoIDAt(std::string_view url, std::size_t start)
{
    if (url.size() - start < kVideoIDLength || !isValidVideoID(url.substr(start, kVideoIDLength)))
        return std::nullopt;
    return std::string(url.substr(start, kVideoIDLength));
}

// The short-link hosts a link may name: the configured one, and the service's own even
// when a service override points the configuration elsewhere, because links the user
// copies still carry it.
std::vector<std::string> shortLinkPrefixes()
{
    std::vector<std::string> prefixes { ServiceEndpoints::current().shortLinkHost + "/" };
    if (std::string real = ServiceEndpoints {}.shortLinkHost + "/"; real != prefixes.front())
        prefixes.push_back(std::move(real));
    return prefixes;
}

} // namespace

YCApplication& YCApplication::shared()
{
    static YCApplication application;
    return application;
}

std::optional<std::string> YCApplication::videoIDOfLink(const std::string& url)
{
    static constexpr std::string_view watchMarker = "watch?v=";
    if (auto at = url.find(watchMarker); at != std::string::npos) {
        // The ID runs to the next parameter ("&t=30"), a fragment ("#t=30") or the end;
        // anything else there (a longer run, a path, "..") names no video, and the ID
        // becomes a file name, so such a link is opened normally.
        const auto start = at + watchMarker.size();
        auto id = videoIDAt(url, start);
        const auto end = start + kVideoIDLength;
        if (!id || (end < url.size() && url[end] != '&' && url[end] != '#'))
            return std::nullopt;
        return id;
    }
    // The 11 characters after the prefix; fewer, or 11 that are not an ID, name no video.
    std::optional<std::size_t> first;
    std::size_t start = 0;
    for (const auto& prefix : shortLinkPrefixes()) {
        if (auto at = url.find(prefix); at != std::string::npos && (!first || at < *first)) {
            first = at;
            start = at + prefix.size();
        }
    }
    if (!first)
        return std::nullopt;
    return videoIDAt(url, start);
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
