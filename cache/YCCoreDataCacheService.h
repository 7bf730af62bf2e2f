#pragma once

#include "cache/KNVideo.h"
#include "cache/YCCoreDataService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class KNHistoryVideo;
class PlayingVideoQuery;
class VideoDownloadControl;

// The cached videos, newest first, with their inserts and the rules of deleting one:
// a video the offline player is playing is never deleted (an alert says so), and an
// unfinished download is stopped or the finished files removed before the record goes.
// Main thread only.
class YCCoreDataCacheService : public YCCoreDataService {
public:
    static std::shared_ptr<YCCoreDataCacheService> create(std::shared_ptr<CoreDataStack>);

    std::string entityName() const override { return "KNVideo"; }
    std::vector<platform::SortDescriptor> sortDescriptors() const override;

    std::vector<std::shared_ptr<KNVideo>> videos();
    std::size_t videoCount() { return count(); }
    std::optional<std::size_t> indexOfVideo(const KNVideo&);
    std::shared_ptr<KNVideo> videoOfID(const std::string& videoID);
    std::shared_ptr<KNVideo> videoOfGDataVideo(const FeedVideoFields& entry) { return videoOfID(entry.videoID); }
    bool isVideoAdded(const FeedVideoFields& entry) { return isVideoWithIDAdded(entry.videoID); }
    bool isVideoWithIDAdded(const std::string& videoID) { return videoOfID(videoID) != nullptr; }
    bool isVideoCached(const FeedVideoFields& entry) { return isVideoWithIDCached(entry.videoID); }
    bool isVideoWithIDCached(const std::string& videoID);

    // A queued video in the cache destination folder (appended to it), saved. Refuses an
    // ID that is not the service's, or one already in the store.
    platform::Result<std::shared_ptr<KNVideo>> insertVideoOfGDataVideo(const FeedVideoFields& entry, const std::optional<std::string>& quality);
    // A queued video in the default folder, from a watched one; same refusals.
    platform::Result<std::shared_ptr<KNVideo>> insertVideoOfHistoryVideo(const KNHistoryVideo&);
    void renameVideo(const std::shared_ptr<KNVideo>&, const std::string& name);

    void deleteObject(const std::shared_ptr<platform::ManagedObject>&, bool save = true) override;
    void deleteObjects(const std::vector<std::shared_ptr<platform::ManagedObject>>&) override;

    // Whether the offline player plays any of the videos; if so, shows the alert that
    // refuses their deletion (once).
    bool refuseDeletingPlayingVideos(const std::vector<std::shared_ptr<KNVideo>>&) const;

    // The offline player of the moment and the download manager; both held weakly.
    void setPlayingVideoQuery(std::weak_ptr<const PlayingVideoQuery> query) { m_playingVideoQuery = std::move(query); }
    void setVideoDownloadControl(std::weak_ptr<VideoDownloadControl> control) { m_downloadControl = std::move(control); }

private:
    friend class YCCoreDataService;
    using YCCoreDataService::YCCoreDataService;

    bool isPlaying(const KNVideo&) const;
    platform::Result<std::shared_ptr<KNVideo>> insertVideo(const FeedVideoFields&, const std::optional<std::string>& quality, const std::string& folderName);

    std::weak_ptr<const PlayingVideoQuery> m_playingVideoQuery;
    std::weak_ptr<VideoDownloadControl> m_downloadControl;
};

} // namespace kinora
