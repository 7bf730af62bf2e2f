#include "tools/kinora-sim/WebOnlyVideos.h"

#include "tools/kinora-sim/AtomWriter.h"
#include "tools/kinora-sim/StreamFormats.h"

namespace sim {

namespace {

struct Fixed {
    const char* id;
    const char* title;
    int seconds;
    Playability playability;
};

constexpr Fixed kFixed[] = {
    { WebOnlyVideos::kAdvert, "Advertisement", 30, Playability::Normal },
    { WebOnlyVideos::kSourceChildren, "Only on the watch page (source elements)", 95, Playability::Fails },
    { WebOnlyVideos::kSrcAttribute, "Only on the watch page (src attribute)", 75, Playability::Fails },
    { WebOnlyVideos::kWrongDuration, "Only on the watch page (wrong length)", 150, Playability::Fails },
};

// A stream address relative to the site, as the page writes it.
std::string streamPath(std::string_view secret, std::string_view videoId, int itag)
{
    return StreamFormats::signedUrl("", secret, videoId, itag);
}

std::string videoElement(const std::string& id, const std::string& attributes, bool autoplay, const std::string& children = {})
{
    return "<video id='" + id + "' " + attributes + " playsinline" + (autoplay ? " autoplay" : "") + ">" + children + "</video>";
}

} // namespace

std::vector<Video> WebOnlyVideos::make(const std::string& uploader, const std::string& category, platform::Date published)
{
    std::vector<Video> videos;
    for (const auto& fixed : kFixed) {
        Video video;
        video.id = fixed.id;
        video.title = fixed.title;
        video.description = "A video the watch page plays after an advertisement.";
        video.keywords = { "web" };
        video.uploader = uploader;
        video.category = category;
        video.durationSeconds = fixed.seconds;
        video.viewCount = 1000;
        video.likes = 10;
        video.published = published;
        video.playability = fixed.playability;
        // The size is a placeholder: the real clip's size replaces it.
        video.streams = { { 18, 1 } };
        video.realMedia = true;
        videos.push_back(std::move(video));
    }
    return videos;
}

bool WebOnlyVideos::contains(std::string_view videoId)
{
    for (const auto& fixed : kFixed)
        if (videoId == fixed.id)
            return true;
    return false;
}

std::string WebOnlyVideos::watchPageMedia(std::string_view videoId, std::string_view secret, bool autoplay)
{
    if (!contains(videoId) || videoId == kAdvert)
        return {};
    std::string media = videoElement("ad", "class='ad' src='" + AtomWriter::escape(streamPath(secret, kAdvert, 18)) + "'", autoplay);
    if (videoId == kSourceChildren) {
        const auto refused = streamPath("not the secret", kSourceChildren, 18);
        media += videoElement("movie_player", "", autoplay,
            "<source src='" + AtomWriter::escape(refused) + "' type='video/mp4'><source src='" + AtomWriter::escape(streamPath(secret, kSourceChildren, 18)) + "' type='video/mp4'>");
    } else if (videoId == kSrcAttribute) {
        media += videoElement("movie_player", "src='" + AtomWriter::escape(streamPath(secret, kSrcAttribute, 18)) + "'", autoplay);
    } else {
        media += videoElement("movie_player", "src='" + AtomWriter::escape(streamPath(secret, kSourceChildren, 18)) + "'", autoplay);
    }
    return media;
}

} // namespace sim
