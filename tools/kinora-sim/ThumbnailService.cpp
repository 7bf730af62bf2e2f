/*
 * Serves thumbnails by parsing the owner and file name from the path, checking that the owner
 * exists in the catalogue and mapping the name to a fixed pixel size. It then encodes a JPEG whose
 * colours come from a hash of owner, picture version and seed. ETags let clients revalidate with a
 * 304, and ServiceState::changePicture alters both the tag and the colours. Fixed hostile payloads
 * come from HostileImages by name.
 */
#include "tools/kinora-sim/ThumbnailService.h"

#include "tools/kinora-sim/HostileImages.h"
#include "tools/kinora-sim/JpegImage.h"
#include "tools/kinora-sim/Random.h"

#include <httplib.h>

namespace sim {

void ThumbnailService::get(const httplib::Request& request, httplib::Response& response)
{
    // "/vi/{video}/{name}.jpg" or "/i/{user}/photo.jpg".
    const auto& path = request.path;
    // Any path not starting with "/vi/" is parsed as a user path, skipping three characters.
    // Example: "/vi/abc/hqdefault.jpg" gives owner "abc" and name "hqdefault.jpg".
    const bool video = path.rfind("/vi/", 0) == 0;
    const auto start = video ? 4 : 3;
    const auto slash = path.find('/', start);
    // Without a slash after the owner, both owner and name are empty, which ends in a 404 below.
    const auto owner = slash == std::string::npos ? std::string() : path.substr(start, slash - start);
    const auto name = slash == std::string::npos ? std::string() : path.substr(slash + 1);

    int width = 0, height = 0;
    bool known = false;
    {
        // The lock covers only the lookup; the rest of the method reads no catalogue data.
        std::shared_lock lock(m_state.catalogueMutex());
        known = video ? m_state.catalogue().video(owner) != nullptr : m_state.catalogue().user(owner) != nullptr;
    }
    if (video) {
        if (name == "default.jpg") { width = 120; height = 90; }
        else if (name == "mqdefault.jpg") { width = 320; height = 180; }
        else if (name == "hqdefault.jpg") { width = 480; height = 360; }
        else if (name == "sddefault.jpg") { width = 640; height = 480; }
    } else if (name == "photo.jpg") {
        width = height = 88;
    }
    // Unknown owners and unknown file names both get a 404, including user paths other than
    // photo.jpg.
    if (!known || width == 0) {
        response.status = 404;
        response.set_content("No such image\n", "text/plain");
        return;
    }
    // All sizes of one video share their colours, as the frames of one video would; a
    // changed picture has other colours and another tag.
    const int version = m_state.pictureVersion(owner);
    const auto colours = Random::hash(owner + "#" + std::to_string(version), m_state.seed());
    // Width is part of the tag, so each size of one picture has its own ETag.
    const auto etag = "\"" + std::to_string(colours) + "-" + std::to_string(width) + "\"";
    response.set_header("Cache-Control", "public, max-age=7200");
    response.set_header("ETag", etag);
    // This is an exact string comparison, so a list of tags or a weak tag in If-None-Match does
    // not match.
    if (request.get_header_value("If-None-Match") == etag) {
        response.status = 304;
        return;
    }
    // Version 0 seeds the image with a hash of the owner alone; later versions use the versioned
    // hash that the tag is built from.
    auto image = JpegImage::encode(width, height, version == 0 ? Random::hash(owner, m_state.seed()) : colours);
    if (!image) {
        response.status = 500;
        return;
    }
    response.set_content(*image, "image/jpeg");
}

void ThumbnailService::hostile(const httplib::Request& request, httplib::Response& response)
{
    // The name is whatever follows "/hostile/"; HostileImages decides which names exist.
    auto answer = HostileImages::named(std::string_view(request.path).substr(std::string_view("/hostile/").size()));
    if (!answer) {
        response.status = 404;
        response.set_content("No such image\n", "text/plain");
        return;
    }
    response.set_content(answer->body, answer->contentType);
}

} // namespace sim
