#pragma once

#include "core/FeedVideoFields.h"
#include "cache/KNVideoState.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "cache/YCAVPlayerVideo.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class KNFolder;

// A cached video, from the moment the user asks for it until it is deleted. The stored
// attributes live in the managed object; bytesWrtten and hasBeenDeleted live only in
// memory (the context keeps one instance per row, so they survive refetches).
class KNVideo : public platform::ManagedObject {
public:
    enum Attribute : std::size_t { VideoID, Title, Author, Duration, ThumbnailUrl, ThumbnailCached, Quality, State, Size, Extension, Temp, LastModified, FolderOrder, DownloadError };

    using ManagedObject::ManagedObject;

    std::string videoID() const { return stringValue(VideoID); }
    // Refuses anything but a video ID of the service's form.
    platform::Status setVideoID(const std::string&);
    std::string title() const { return stringValue(Title); }
    void setTitle(const std::string& v) { (void)setValue(Title, platform::Value(v)); }
    std::string author() const { return stringValue(Author); }
    void setAuthor(const std::string& v) { (void)setValue(Author, platform::Value(v)); }
    std::int64_t duration() const { return integerValue(Duration); }
    void setDuration(std::int64_t v) { (void)setValue(Duration, platform::Value(v)); }
    std::string thumbnailUrl() const { return stringValue(ThumbnailUrl); }
    void setThumbnailUrl(const std::string& v) { (void)setValue(ThumbnailUrl, platform::Value(v)); }
    bool thumbnailCached() const { return boolValue(ThumbnailCached); }
    void setThumbnailCached(bool v) { (void)setValue(ThumbnailCached, platform::Value(v)); }
    std::optional<std::string> quality() const;
    void setQuality(const std::optional<std::string>&);
    std::int32_t state() const { return static_cast<std::int32_t>(integerValue(State)); }
    void setState(std::int32_t v) { (void)setValue(State, platform::Value(v)); }
    std::int64_t size() const { return integerValue(Size); }
    void setSize(std::int64_t v) { (void)setValue(Size, platform::Value(v)); }
    std::optional<std::string> extension() const;
    // Refuses anything but letters and digits: it becomes part of a file name.
    platform::Status setExtension(const std::optional<std::string>&);
    std::optional<std::string> temp() const;
    platform::Status setTemp(const std::optional<std::string>&);
    std::optional<platform::Date> lastModified() const { return dateValue(LastModified); }
    void setLastModified(platform::Date v) { (void)setValue(LastModified, platform::Value(v)); }
    std::int32_t folderOrder() const { return static_cast<std::int32_t>(integerValue(FolderOrder)); }
    void setFolderOrder(std::int32_t v) { (void)setValue(FolderOrder, platform::Value(v)); }
    // Why the last download attempt failed, in the user's terms; none once it finished
    // or the user resumed it.
    std::optional<std::string> downloadError() const;
    void setDownloadError(const std::optional<std::string>&);
    std::shared_ptr<KNFolder> folder() const;
    void setFolder(const std::shared_ptr<KNFolder>&);

    // Copies a feed entry's fields; refuses (and changes nothing) when the ID is not one
    // of the service's.
    platform::Status setFeedFields(const FeedVideoFields&);

    // Written by the download operation's worker while screens read it on the main thread.
    std::int64_t bytesWrtten() const { return m_bytesWrtten.load(std::memory_order_relaxed); }
    void setBytesWrtten(std::int64_t v) { m_bytesWrtten.store(v, std::memory_order_relaxed); }
    bool hasBeenDeleted() const { return m_hasBeenDeleted; }
    void setHasBeenDeleted(bool v) { m_hasBeenDeleted = v; }

    // Documents/videos/<ID>.<extension>, or <ID>.mp4 without an extension.
    platform::Result<std::filesystem::path> path() const;
    // Caches/videos/<ID>_<temp>.mp4; none while temp is none.
    platform::Result<std::optional<std::filesystem::path>> tempPath() const;
    // Documents/thumbnails/<ID>.
    platform::Result<std::filesystem::path> thumbnailPath() const;
    // The thumbnail path again, after making its directory; an error if that fails.
    platform::Result<std::filesystem::path> destFilePath() const;
    // The thumbnail file's URL when cached; else starts a fetch and gives the remote
    // address meanwhile.
    std::string thumbnailPathOrURL();
    // Fetches the thumbnail on a background thread unless it is cached; when the file is
    // written, thumbnailCached becomes YES (stored with the next save) unless the video
    // has been deleted meanwhile.
    void downloadImage();

    static int qualityCodeofQuality(const std::string& label);
    static std::optional<std::string> qualityOfQualityCode(int code);
    // The requested quality, else the next better one, else the best there is; none for
    // an empty list. Records are listed lowest quality first.
    static std::optional<platform::Dictionary> selectQualityInfo(const std::vector<platform::Dictionary>& infos, int defaultQualityCode);
    // Finished videos in order; a list of one also plays a video still downloading.
    static std::vector<YCAVPlayerVideo> playerVideosOfVideos(const std::vector<std::shared_ptr<KNVideo>>&);

private:
    std::atomic<std::int64_t> m_bytesWrtten { 0 };
    bool m_hasBeenDeleted { false };
};

} // namespace kinora
