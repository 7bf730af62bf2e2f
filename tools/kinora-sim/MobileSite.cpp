/*
 * Serves the mobile site's pages. root() reports the session from the LOGIN_INFO cookie. signIn()
 * sets the site cookies on the "/signin" hand-over and redirects on through "/signin_passive", and
 * otherwise redirects to a local "next" path. watch() builds the player from the catalogue under a
 * shared lock: either the web-only media, or an optional decoy clip followed by the video's own
 * signed itag 18 stream.
 */
#include "tools/kinora-sim/MobileSite.h"

#include "tools/kinora-sim/AtomWriter.h"
#include "tools/kinora-sim/StreamFormats.h"
#include "tools/kinora-sim/UrlCoding.h"
#include "tools/kinora-sim/WebOnlyVideos.h"

#include <httplib.h>

namespace sim {

namespace {

// Only the title is escaped here; the body goes in as given, so callers escape their own parts.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><meta name='viewport' content='width=device-width'><title>"
        + AtomWriter::escape(title) + "</title></head><body>" + body + "</body></html>";
}

// A path on this site for the "next" value; anything else (another host) becomes "/".
std::string localPath(const std::string& next)
{
    if (next.empty() || next[0] != '/' || next.rfind("//", 0) == 0)
        return "/";
    return next;
}

} // namespace

void MobileSite::root(const httplib::Request& request, httplib::Response& response)
{
    // Any Cookie header containing "LOGIN_INFO=" counts as signed in; the value is not checked.
    const bool signedIn = request.get_header_value("Cookie").find("LOGIN_INFO=") != std::string::npos;
    response.set_content(page("YouTube", std::string("<h1>YouTube</h1><p id='session'>") + (signedIn ? "Signed in" : "Signed out") + "</p>"),
        "text/html; charset=utf-8");
}

void MobileSite::signIn(const httplib::Request& request, httplib::Response& response)
{
    const auto query = UrlCoding::queryOfTarget(request.target);
    // Only "/signin" with action_handle_signin=true sets cookies; every other request is just
    // redirected to "next".
    if (request.path == "/signin" && UrlCoding::value(query, "action_handle_signin") == "true") {
        // First hand-over page: the site's own session cookie, then the second page.
        response.headers.emplace("Set-Cookie", "LOGIN_INFO=" + UrlCoding::encode(m_state.signatureSecret()) + "; Path=/; HttpOnly");
        response.headers.emplace("Set-Cookie", "PREF=f1=50000000&hl=en; Path=/");
        // "next" is reduced to a local path before it is encoded and carried to the second page.
        response.set_redirect(m_state.baseUrl() + "/signin_passive?next=" + UrlCoding::encode(localPath(UrlCoding::value(query, "next"))), 302);
        return;
    }
    response.set_redirect(m_state.baseUrl() + localPath(UrlCoding::value(query, "next")), 302);
}

void MobileSite::watch(const httplib::Request& request, httplib::Response& response)
{
    const auto query = UrlCoding::queryOfTarget(request.target);
    const auto videoId = UrlCoding::value(query, "v");
    // The lock is held to the end, because video and decoy point into the catalogue.
    std::shared_lock lock(m_state.catalogueMutex());
    const auto& catalogue = m_state.catalogue();
    const auto* video = catalogue.video(videoId);
    if (!video) {
        response.status = 404;
        response.set_content(page("YouTube", "<p>This video is unavailable.</p>"), "text/html; charset=utf-8");
        return;
    }
    const bool autoplay = UrlCoding::value(query, "autoplay") == "1";
    // Web-only media replaces the whole player, with no decoy.
    if (const auto media = WebOnlyVideos::watchPageMedia(video->id, m_state.signatureSecret(), autoplay); !media.empty()) {
        response.set_content(page(video->title + " - YouTube", "<div id='player'>" + media + "</div><h1>" + AtomWriter::escape(video->title) + "</h1>"),
            "text/html; charset=utf-8");
        return;
    }
    // The decoy: the first short clip whose length differs from the video's by far more
    // than any tolerance a client could use to recognise the real one.
    const Video* decoy = nullptr;
    for (const auto& candidate : catalogue.videos())
        if (candidate.id != video->id && candidate.durationSeconds <= 60 && std::abs(candidate.durationSeconds - video->durationSeconds) * 2 > video->durationSeconds) {
            decoy = &candidate;
            break;
        }
    const auto secret = m_state.signatureSecret();
    std::string body = "<div id='player'>";
    // The decoy comes first in the page; when no clip qualifies, only the real player is written.
    if (decoy)
        body += "<video id='decoy' class='ad' src='" + AtomWriter::escape(StreamFormats::signedUrl(m_state.baseUrl(), secret, decoy->id, 18))
            + "' data-duration='" + std::to_string(decoy->durationSeconds) + "' playsinline" + (autoplay ? " autoplay" : "") + "></video>";
    body += "<video id='movie_player' src='" + AtomWriter::escape(StreamFormats::signedUrl(m_state.baseUrl(), secret, video->id, 18))
        + "' data-duration='" + std::to_string(video->durationSeconds) + "' data-video-id='" + video->id + "' type='video/mp4' playsinline"
        + (autoplay ? " autoplay" : "") + "></video></div>";
    body += "<h1>" + AtomWriter::escape(video->title) + "</h1>";
    response.set_content(page(video->title + " - YouTube", body), "text/html; charset=utf-8");
}

} // namespace sim
