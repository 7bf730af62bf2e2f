/*
 * Builds the form-encoded video info answer for one video id under a shared catalogue lock.
 * Unknown or blocked videos get a fail status. Other videos get metadata pairs and a stream map
 * giving each listed stream its unsigned address, separate signature, codec type and quality. The
 * video's playability value decides which streams appear and where the answer ends, and get takes
 * video_id from the request target's query.
 */
#include "tools/kinora-sim/VideoInfoService.h"

#include "tools/kinora-sim/StreamFormats.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <httplib.h>

namespace sim {

namespace {

std::string pair(std::string_view key, std::string_view value)
{
    // Only the value is encoded; the keys passed here are plain literals.
    return std::string(key) + "=" + UrlCoding::encode(value);
}

} // namespace

std::string VideoInfoService::answer(const std::string& videoId)
{
    // The lock is held for the whole build because video and uploader point into the catalogue.
    std::shared_lock lock(m_state.catalogueMutex());
    const auto* video = m_state.catalogue().video(videoId);
    if (!video)
        return "status=fail&errorcode=100&" + pair("reason", "This video does not exist.");
    if (video->playability == Playability::Fails)
        return "status=fail&errorcode=150&" + pair("reason", "This video contains content that its owner has blocked from playback on other websites.");

    std::string map;
    std::string formatList;
    for (const auto& stream : video->streams) {
        // Such videos play only on the watch page, which uses a format the map leaves out.
        const bool playerFormat = stream.itag == 18 || stream.itag == 22 || stream.itag == 36 || stream.itag == 37;
        // With UnsupportedOnly, itags 18, 22, 36 and 37 are left out; if a video has only those,
        // map and fmt_list end up empty.
        if (video->playability == Playability::UnsupportedOnly && playerFormat)
            continue;
        // Entries are joined by ",", and fmt_list gets the same itags in the same order.
        if (!map.empty()) {
            map += ",";
            formatList += ",";
        }
        // Values are encoded here once; the whole map is encoded again as a pair value.
        map += "itag=" + std::to_string(stream.itag);
        map += "&" + pair("url", StreamFormats::unsignedUrl(m_state.baseUrl(), video->id, stream.itag));
        // The url field stays unsigned; the signature travels in its own sig field.
        map += "&" + pair("sig", StreamFormats::signature(m_state.signatureSecret(), video->id, stream.itag));
        map += "&" + pair("type", StreamFormats::typeWithCodecs(stream.itag));
        map += "&" + pair("quality", StreamFormats::quality(stream.itag));
        map += "&fallback_host=tc.v1.cache1.c.youtube.com";
        formatList += std::to_string(stream.itag);
    }
    const auto* uploader = m_state.catalogue().user(video->uploader);
    std::string body = "status=ok";
    // Falls back to the uploader's id when no user record exists for it.
    body += "&" + pair("author", uploader ? uploader->displayName : video->uploader);
    body += "&" + pair("title", video->title);
    body += "&" + pair("video_id", video->id);
    body += "&" + pair("length_seconds", std::to_string(video->durationSeconds));
    body += "&" + pair("view_count", std::to_string(video->viewCount));
    body += "&" + pair("thumbnail_url", m_state.baseUrl() + "/vi/" + video->id + "/default.jpg");
    body += "&" + pair("fmt_list", formatList);
    // The map is encoded twice: a stream url's "?" becomes "%3F" inside the entry, then "%253F" in
    // the answer, so decoding twice restores the address.
    const auto mapPair = pair("url_encoded_fmt_stream_map", map);
    // MapLast puts the map as the final pair and leaves out token, timestamp and has_cc.
    if (video->playability == Playability::MapLast)
        return body + "&" + mapPair;
    body += "&" + mapPair;
    body += "&" + pair("token", "vjVQa1PpcFP" + video->id);
    body += "&timestamp=1401710400&has_cc=False";
    return body;
}

void VideoInfoService::get(const httplib::Request& request, httplib::Response& response)
{
    // A target without "?" gives an empty query, so video_id is empty.
    const auto query = request.target.find('?') == std::string::npos ? std::string() : request.target.substr(request.target.find('?') + 1);
    response.set_content(answer(UrlCoding::value(query, "video_id")), "application/x-www-form-urlencoded");
}

} // namespace sim
