/*
 * Implements KNVideo's checked setters, its file locations and thumbnail caching, and the helpers
 * that map quality labels and build player queues. Every path is built only after the video ID and
 * the stored file-name parts pass validateVideoID or isSafeFileNamePart, so a bad stored value
 * yields an error instead of a path. Finished files go under Documents/videos, partial files under
 * Caches/videos and thumbnails under Documents/thumbnails.
 */
#include "cache/KNVideo.h"

#include "cache/KNFolder.h"
#include "cache/ThumbnailFetch.h"
#include "core/VideoID.h"
#include "platform/foundation/Directories.h"
#include "platform/net/FileURL.h"

namespace kinora {

namespace {

// A stored non-string, such as the empty Value that valueOf writes for none, reads as none.
std::optional<std::string> optionalString(const platform::Value& value)
{
    if (const std::string* text = value.asString())
        return *text;
    return std::nullopt;
}

// None is stored as an empty Value, which optionalString reads back as none.
platform::Value valueOf(const std::optional<std::string>& text)
{
    return text ? platform::Value(*text) : platform::Value();
}

platform::Error unsafeName(const std::string& what, const std::string& value)
{
    // Code 2 of kCacheErrorDomain marks a rejected file-name part, and the message quotes the
    // value.
    return platform::Error(kCacheErrorDomain, 2, "\"" + value + "\" is not a valid " + what + " (letters and digits only)");
}

// The position in this array is the quality code: 240p is 0 and 1080p is 3.
const char* const kQualityLabels[] = { "240p", "360p", "720p", "1080p" };

std::string fileURL(const std::filesystem::path& path)
{
    return platform::net::fileURLOfPath(path);
}

} // namespace

platform::Status KNVideo::setVideoID(const std::string& id)
{
    if (auto status = validateVideoID(id); !status)
        return status;
    return setValue(VideoID, platform::Value(id));
}

// Stops at an invalid ID before any other field is written, so a refused feed entry leaves the
// video unchanged.
platform::Status KNVideo::setFeedFields(const FeedVideoFields& fields)
{
    if (auto status = setVideoID(fields.videoID); !status)
        return status;
    setTitle(fields.title);
    setAuthor(fields.author);
    setThumbnailUrl(fields.thumbnailUrl);
    setDuration(fields.duration);
    return platform::success();
}

std::optional<std::string> KNVideo::quality() const { return optionalString(value(Quality)); }
void KNVideo::setQuality(const std::optional<std::string>& v) { (void)setValue(Quality, valueOf(v)); }
std::optional<std::string> KNVideo::extension() const { return optionalString(value(Extension)); }
std::optional<std::string> KNVideo::temp() const { return optionalString(value(Temp)); }
std::optional<std::string> KNVideo::downloadError() const { return optionalString(value(DownloadError)); }
void KNVideo::setDownloadError(const std::optional<std::string>& v) { (void)setValue(DownloadError, valueOf(v)); }

// None clears the extension without a check, and path() then falls back to mp4.
platform::Status KNVideo::setExtension(const std::optional<std::string>& v)
{
    if (v && !isSafeFileNamePart(*v))
        return unsafeName("file extension", *v);
    return setValue(Extension, valueOf(v));
}

platform::Status KNVideo::setTemp(const std::optional<std::string>& v)
{
    if (v && !isSafeFileNamePart(*v))
        return unsafeName("temporary file token", *v);
    return setValue(Temp, valueOf(v));
}

std::shared_ptr<KNFolder> KNVideo::folder() const { return std::dynamic_pointer_cast<KNFolder>(toOne("folder")); }
void KNVideo::setFolder(const std::shared_ptr<KNFolder>& folder) { (void)setToOne("folder", folder); }

platform::Result<std::filesystem::path> KNVideo::path() const
{
    const std::string id = videoID();
    if (auto status = validateVideoID(id); !status)
        return status.error();
    const auto ext = extension();
    // The stored extension was checked when set; a file written by hand is checked again.
    if (ext && !isSafeFileNamePart(*ext))
        return unsafeName("file extension", *ext);
    // An ID with extension "webm" gives Documents/videos/ID.webm, and with no extension it gives
    // Documents/videos/ID.mp4.
    return platform::Directories::current().documents / "videos" / (id + "." + (ext ? *ext : std::string("mp4")));
}

platform::Result<std::optional<std::filesystem::path>> KNVideo::tempPath() const
{
    const std::string id = videoID();
    if (auto status = validateVideoID(id); !status)
        return status.error();
    const auto token = temp();
    // No token means there is no partial file yet. This is a successful empty optional, not an
    // error.
    if (!token)
        return std::optional<std::filesystem::path>();
    if (!isSafeFileNamePart(*token))
        return unsafeName("temporary file token", *token);
    // A token "a1" gives Caches/videos/ID_a1.mp4, always ending in mp4 whatever the stored
    // extension is.
    return std::optional<std::filesystem::path>(platform::Directories::current().caches / "videos" / (id + "_" + *token + ".mp4"));
}

platform::Result<std::filesystem::path> KNVideo::thumbnailPath() const
{
    const std::string id = videoID();
    if (auto status = validateVideoID(id); !status)
        return status.error();
    return platform::Directories::current().documents / "thumbnails" / id;
}

platform::Result<std::filesystem::path> KNVideo::destFilePath() const
{
    auto path = thumbnailPath();
    if (!path)
        return path;
    std::error_code error;
    // Makes Documents/thumbnails if it is missing; error code 4 reports a failure to create it.
    std::filesystem::create_directories(path->parent_path(), error);
    if (error)
        return platform::Error(kCacheErrorDomain, 4, "cannot create " + path->parent_path().string() + ": " + error.message());
    return path;
}

std::string KNVideo::thumbnailPathOrURL()
{
    // If the cached file's path cannot be built, the code falls through. downloadImage then
    // returns at once because the thumbnail counts as cached, and the remote URL is given.
    if (thumbnailCached()) {
        if (auto path = thumbnailPath())
            return fileURL(*path);
    }
    // When the thumbnail is not cached, this starts the fetch and answers with the remote URL for
    // now. A later call gives the file URL once the fetch has marked the thumbnail cached.
    downloadImage();
    return thumbnailUrl();
}

void KNVideo::downloadImage()
{
    if (thumbnailCached() || thumbnailUrl().empty())
        return;
    auto destination = destFilePath();
    if (!destination)
        return;
    // The callback holds only a weak pointer, so a pending fetch does not keep the video alive. It
    // marks nothing after a failed write or for a video deleted in the meantime.
    std::weak_ptr<KNVideo> weakVideo = std::static_pointer_cast<KNVideo>(shared_from_this());
    fetchThumbnailInBackground(thumbnailUrl(), *destination, [weakVideo](bool written) {
        auto video = weakVideo.lock();
        if (!written || !video || video->hasBeenDeleted() || video->isDeleted())
            return;
        video->setThumbnailCached(true);
    });
}

int KNVideo::qualityCodeofQuality(const std::string& label)
{
    // A label not in kQualityLabels gives -1.
    for (int code = 0; code < 4; ++code) {
        if (label == kQualityLabels[code])
            return code;
    }
    return -1;
}

std::optional<std::string> KNVideo::qualityOfQualityCode(int code)
{
    if (code < 0 || code > 3)
        return std::nullopt;
    return std::string(kQualityLabels[code]);
}

std::optional<platform::Dictionary> KNVideo::selectQualityInfo(const std::vector<platform::Dictionary>& infos, int defaultQualityCode)
{
    if (infos.empty())
        return std::nullopt;
    // Compared as unsigned, so an unknown label (-1) counts as the best quality.
    const auto wanted = static_cast<unsigned>(defaultQualityCode);
    // Returns the first info whose title's code reaches the wanted code. With titles "360p" and
    // "720p" and default code 2, that is the 720p info. If none reaches it, the last info is
    // given.
    for (const auto& info : infos) {
        const auto title = info.find("title");
        const std::string label = title == info.end() ? std::string() : title->second.stringValue();
        if (static_cast<unsigned>(qualityCodeofQuality(label)) >= wanted)
            return info;
    }
    return infos.back();
}

std::vector<YCAVPlayerVideo> KNVideo::playerVideosOfVideos(const std::vector<std::shared_ptr<KNVideo>>& videos)
{
    std::vector<YCAVPlayerVideo> queue;
    for (const auto& video : videos) {
        const bool finished = video->state() == KNVideoState::Finished;
        // With several videos only finished ones are queued. A lone unfinished video plays from
        // its temporary file, if it has one.
        if (!finished && videos.size() != 1)
            continue;
        std::optional<std::filesystem::path> file;
        if (finished) {
            if (auto path = video->path())
                file = *path;
        } else if (auto path = video->tempPath(); path && *path) {
            file = **path;
        }
        if (!file)
            continue; // no playable file can be named for it
        // thumbnailPathOrURL may start a thumbnail fetch for each video queued here.
        queue.push_back({ video->thumbnailPathOrURL(), video->title(), video->author(), video, fileURL(*file) });
    }
    return queue;
}

} // namespace kinora
