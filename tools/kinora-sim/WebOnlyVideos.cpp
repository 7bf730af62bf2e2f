/*
 * Builds a fixed set of web-only videos from one table, kFixed, which every public method reads.
 * make turns each row into a catalogue record, contains looks an ID up, and watchPageMedia writes
 * the HTML video elements of a row's watch page. Each page has an advert element followed by a
 * "movie_player" element carrying the stream of the row's mediaOf video, offered as source
 * children or as a src attribute. Stream addresses are signed with the caller's secret and escaped
 * before they go into the markup.
 */
#include "tools/kinora-sim/WebOnlyVideos.h"

#include "tools/kinora-sim/AtomWriter.h"
#include "tools/kinora-sim/StreamFormats.h"

namespace sim {

namespace {

// How a page offers the second item.
enum class Offer { SourceChildren, SrcAttribute, OtherMedia, Nothing };

// One row per video. offer chooses how the page's second element is built, and mediaOf names whose
// stream it carries, so a row can state one duration while serving another video's 95-second clip.
struct Fixed {
    const char* id;
    const char* title;
    int seconds;
    Playability playability;
    Offer offer;
    const char* mediaOf; // the video whose stream the page offers second
};

// Row order is the order in which make appends records. The advert row has Offer::Nothing, so its
// own ID yields no page media, though its stream opens every other row's page.
constexpr Fixed kFixed[] = {
    { WebOnlyVideos::kAdvert, "Advertisement", 30, Playability::Normal, Offer::Nothing, nullptr },
    { WebOnlyVideos::kSourceChildren, "Only on the watch page (source elements)", 95, Playability::Fails, Offer::SourceChildren, WebOnlyVideos::kSourceChildren },
    { WebOnlyVideos::kSrcAttribute, "Only on the watch page (src attribute)", 75, Playability::Fails, Offer::SrcAttribute, WebOnlyVideos::kSrcAttribute },
    { WebOnlyVideos::kWrongDuration, "Only on the watch page (wrong length)", 150, Playability::Fails, Offer::OtherMedia, WebOnlyVideos::kSourceChildren },
    { WebOnlyVideos::kWithinTolerance, "Only on the watch page (5 % short)", 100, Playability::Fails, Offer::OtherMedia, WebOnlyVideos::kSourceChildren },
    { WebOnlyVideos::kBeyondTolerance, "Only on the watch page (7 % short)", 102, Playability::Fails, Offer::OtherMedia, WebOnlyVideos::kSourceChildren },
};

// Linear scan comparing IDs; any ID not in the table gives nullptr.
const Fixed* fixedVideo(std::string_view videoId)
{
    for (const auto& fixed : kFixed)
        if (videoId == fixed.id)
            return &fixed;
    return nullptr;
}

// A stream address relative to the site, as the page writes it.
std::string streamPath(std::string_view secret, std::string_view videoId, int itag)
{
    // Callers here always pass itag 18, the only stream that make gives each record.
    return StreamFormats::signedUrl("", secret, videoId, itag);
}

// id and attributes are inserted verbatim, so addresses must be escaped before they reach here.
// For example, ("ad", "class='ad' src='X'", true) gives <video id='ad' class='ad' src='X'
// playsinline autoplay></video>.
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
    return fixedVideo(videoId) != nullptr;
}

std::string WebOnlyVideos::watchPageMedia(std::string_view videoId, std::string_view secret, bool autoplay)
{
    const auto* fixed = fixedVideo(videoId);
    // Unknown IDs and the advert's own ID both give an empty string.
    if (!fixed || fixed->offer == Offer::Nothing)
        return {};
    // The advert element is written before the movie element, so it comes first on the page.
    std::string media = videoElement("ad", "class='ad' src='" + AtomWriter::escape(streamPath(secret, kAdvert, 18)) + "'", autoplay);
    const auto stream = AtomWriter::escape(streamPath(secret, fixed->mediaOf, 18));
    if (fixed->offer == Offer::SourceChildren) {
        // A browser passes over a source that does not open; the media host refuses this one.
        const auto refused = AtomWriter::escape(streamPath("not the secret", fixed->mediaOf, 18));
        // The refused source is listed before the working one, so a player reaches the real stream
        // only by falling through to the second child.
        media += videoElement("movie_player", "", autoplay,
            "<source src='" + refused + "' type='video/mp4'><source src='" + stream + "' type='video/mp4'>");
    } else {
        media += videoElement("movie_player", "src='" + stream + "'", autoplay);
    }
    return media;
}

} // namespace sim
