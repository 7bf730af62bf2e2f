/*
 * Keeps the library of downloaded videos as KNVideo records, listed with the most recently
 * modified first, and controls how records are created and removed. An insert validates the ID,
 * refuses a second record for the same ID, queues the video and appends it to a folder found by
 * name. A delete first asks the weakly held player whether the video is playing. It then hands the
 * files to the weakly held download control, or removes them itself, and renumbers the playlists
 * and the folder the video leaves. deleteObjects runs the playing check once over the whole batch
 * before passing the batch to the base.
 */
#include "cache/YCCoreDataCacheService.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "cache/CoreDataStack.h"
#include "cache/KNFolder.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/VideoDownloadControl.h"
#include "core/VideoID.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "cache/detail/StoreAlert.h"
#include "cache/PlayingVideoQuery.h"

#include <algorithm>
#include <set>

namespace kinora {

std::shared_ptr<YCCoreDataCacheService> YCCoreDataCacheService::create(std::shared_ptr<CoreDataStack> stack)
{
    return make<YCCoreDataCacheService>(std::move(stack));
}

std::vector<platform::SortDescriptor> YCCoreDataCacheService::sortDescriptors() const
{
    return { { "lastModified", platform::SortOrder::Descending } };
}

std::vector<std::shared_ptr<KNVideo>> YCCoreDataCacheService::videos()
{
    std::vector<std::shared_ptr<KNVideo>> result;
    result.reserve(count());
    for (const auto& object : objects())
        result.push_back(std::static_pointer_cast<KNVideo>(object));
    return result;
}

std::optional<std::size_t> YCCoreDataCacheService::indexOfVideo(const KNVideo& video)
{
    // Gives the row in the fetched results, which are sorted by lastModified descending, so row 0
    // is the most recently changed video. A video that is not in the results gives nullopt.
    if (auto path = fetchedResultsController()->indexPathForObject(video))
        return path->row;
    return std::nullopt;
}

std::shared_ptr<KNVideo> YCCoreDataCacheService::videoOfID(const std::string& videoID)
{
    // A linear scan over the fetched videos that returns the first match. insertVideo refuses a
    // second record with the same ID.
    for (const auto& object : objects()) {
        auto video = std::static_pointer_cast<KNVideo>(object);
        if (video->videoID() == videoID)
            return video;
    }
    return nullptr;
}

bool YCCoreDataCacheService::isVideoWithIDCached(const std::string& videoID)
{
    auto video = videoOfID(videoID);
    // A record that exists but has not reached Finished, such as a Queued or Downloading one,
    // counts as added but not as cached.
    return video && video->state() == KNVideoState::Finished;
}

platform::Result<std::shared_ptr<KNVideo>> YCCoreDataCacheService::insertVideoOfGDataVideo(const FeedVideoFields& entry, const std::optional<std::string>& quality)
{
    // The target folder is named by the cache destination preference, which renameFolder keeps in
    // step with the folder's name.
    return insertVideo(entry, quality, Preferences::stringForKey(keys::kCacheDestination));
}

platform::Result<std::shared_ptr<KNVideo>> YCCoreDataCacheService::insertVideoOfHistoryVideo(const KNHistoryVideo& watched)
{
    // A video copied from the history records no quality.
    const FeedVideoFields fields { watched.videoID(), watched.title(), watched.author(), watched.thumbnailUrl(), watched.duration() };
    return insertVideo(fields, std::nullopt, ProductSwitches::defaultFolderName);
}

platform::Result<std::shared_ptr<KNVideo>> YCCoreDataCacheService::insertVideo(const FeedVideoFields& fields, const std::optional<std::string>& quality,
    const std::string& folderName)
{
    // The ID check runs before the duplicate lookup, and its error is returned unchanged.
    if (auto valid = validateVideoID(fields.videoID); !valid)
        return valid.error();
    // One record per video: a second one would share (and later delete) the first one's files.
    if (videoOfID(fields.videoID))
        return platform::Error(kCacheErrorDomain, 3, "the video " + fields.videoID + " is already in the library");

    auto video = context()->insertNewObject<KNVideo>("KNVideo");
    (void)video->setFeedFields(fields);
    video->setQuality(quality);
    video->setState(KNVideoState::Queued);
    // Stamped with the stack's clock, so the new record sorts first in this service's
    // lastModified-descending list.
    video->setLastModified(stack()->now());

    std::shared_ptr<KNFolder> folder;
    // Folders are matched by name, and if several share a name the oldest by dateCreated is used.
    // If the parse fails or no folder matches, the video is saved without a folder, and the folder
    // service's init later files such videos into the default folder.
    if (auto filter = platform::Predicate::parse("name == %@", { platform::Value(folderName) })) {
        auto folders = fetch("KNFolder", std::move(*filter), { { "dateCreated", platform::SortOrder::Ascending } });
        if (!folders.empty())
            folder = std::static_pointer_cast<KNFolder>(folders.front());
    }
    if (folder) {
        // Appended after the folder's videos, so positions in the folder stay distinct.
        std::int32_t last = -1;
        // If the folder's videos sit at positions 0, 1 and 4, last ends at 4 and the new video
        // gets 5. An empty folder leaves last at -1, so its first video gets 0.
        for (const auto& other : folder->videos())
            last = std::max(last, other->folderOrder());
        video->setFolder(folder);
        video->setFolderOrder(last + 1);
    }
    // One save covers both the insert and the folder link.
    save();
    return video;
}

void YCCoreDataCacheService::renameVideo(const std::shared_ptr<KNVideo>& video, const std::string& name)
{
    if (!video)
        return;
    video->setTitle(name);
    save();
}

bool YCCoreDataCacheService::isPlaying(const KNVideo& video) const
{
    // The player is held weakly, so once it is gone no video counts as playing.
    auto query = m_playingVideoQuery.lock();
    return query && query->isPlayingVideo(video);
}

bool YCCoreDataCacheService::refuseDeletingPlayingVideos(const std::vector<std::shared_ptr<KNVideo>>& videos) const
{
    // Null entries are skipped, and the alert is shown at most once per call however many of the
    // videos are playing.
    const bool playing = std::any_of(videos.begin(), videos.end(), [&](const auto& video) { return video && isPlaying(*video); });
    if (playing)
        detail::showStoreAlert("Delete_Playing_Video_Title", "Delete_Playing_Video_Detail");
    return playing;
}

void YCCoreDataCacheService::deleteObject(const std::shared_ptr<platform::ManagedObject>& object, bool saveNow)
{
    auto video = std::dynamic_pointer_cast<KNVideo>(object);
    if (!video)
        return;
    // A playing video is left untouched: no download is stopped and no files are removed.
    if (refuseDeletingPlayingVideos({ video }))
        return;

    auto control = m_downloadControl.lock();
    const auto state = video->state();
    // An unfinished download is cancelled through the download control. Any other state has its
    // files removed, by the control when it is alive and directly otherwise. With no control, a
    // queued or downloading video's operation is left as it is.
    if (state == KNVideoState::Queued || state == KNVideoState::Downloading) {
        if (control)
            control->cancelOperationForVideo(video);
    } else if (control) {
        control->deleteCachedVideo(video);
    } else {
        removeCachedVideoFiles(*video);
    }
    video->setHasBeenDeleted(true);

    // The video's playlist items go with it; the playlists they leave are renumbered so
    // that positions stay 0, 1, 2, ... for reordering.
    std::set<std::shared_ptr<KNPBPlaylist>> playlists;
    for (const auto& item : video->toMany("playlistItems")) {
        if (auto playlist = std::static_pointer_cast<KNPBVideo>(item)->playlist())
            playlists.insert(std::move(playlist));
    }
    // Its folder closes the gap too, so the positions shown stay the positions accepted.
    const auto folder = video->folder();
    // Deleted without saving, so the renumbering below joins the same save, or the caller's save
    // when saveNow is false, as in the folder service's deleteVideos.
    YCCoreDataService::deleteObject(video, false);
    for (const auto& playlist : playlists)
        YCCoreDataPBVideoService::renumberItemsOfPlaylist(*playlist);
    if (folder)
        YCCoreDataFolderService::renumberVideosOfFolder(*folder);
    if (saveNow)
        save();
}

void YCCoreDataCacheService::deleteObjects(const std::vector<std::shared_ptr<platform::ManagedObject>>& objects)
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& object : objects) {
        // Only videos take part in the playing check, but the whole list, other object types
        // included, goes to the base.
        if (auto video = std::dynamic_pointer_cast<KNVideo>(object))
            videos.push_back(std::move(video));
    }
    // One playing video keeps them all, with one alert.
    if (refuseDeletingPlayingVideos(videos))
        return;
    YCCoreDataService::deleteObjects(objects);
}

void removeCachedVideoFiles(const KNVideo& video)
{
    // With no path there is nothing to remove.
    auto path = video.path();
    if (!path)
        return;
    std::error_code error;
    // The error_code overloads report filesystem failures instead of throwing. A missing file or a
    // failed removal returns here, so the thumbnail is removed only when the video file was.
    if (!std::filesystem::exists(*path, error) || !std::filesystem::remove(*path, error))
        return;
    if (auto thumbnail = video.thumbnailPath())
        std::filesystem::remove(*thumbnail, error);
}

} // namespace kinora
