/*
 * Builds the queue for `kinora play` from exactly one source: the given IDs or links, a named
 * folder, a named playlist, or the whole library when none is given. A request that cannot be
 * right returns a usage error, and one the library cannot serve returns a failure. The chosen
 * videos become player entries through KNVideo::playerVideosOfVideos, and an empty result is a
 * failure.
 */
#include "playback/commands/PlayQueue.h"

#include "cache/KNFolder.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "core/VideoArguments.h"
#include "platform/cli/CommandRegistry.h"

#include <algorithm>

namespace kinora {

namespace {

constexpr const char* kPlayQueueDomain = "KNPlayErrorDomain";

platform::Error usage(const std::string& message)
{
    return platform::Error(kPlayQueueDomain, platform::cli::kUsage, message);
}

platform::Error failure(const std::string& message)
{
    return platform::Error(kPlayQueueDomain, platform::cli::kFailure, message);
}

} // namespace

platform::Result<std::vector<YCAVPlayerVideo>> playQueue(const StoreServices& store, const PlayQueueRequest& request)
{
    // Counts the sources given. IDs plus --folder count 2 and are refused; 0 falls through to the
    // whole library.
    const int sources = (request.ids.empty() ? 0 : 1) + (request.folder ? 1 : 0) + (request.playlist ? 1 : 0);
    if (sources > 1)
        return usage("play video IDs, a --folder or a --playlist, not several");
    std::vector<std::shared_ptr<KNVideo>> videos;
    if (!request.ids.empty()) {
        const auto ids = VideoArguments::videoIDs(request.ids);
        if (!ids)
            return usage(ids.error().localizedDescription());
        // One unknown ID fails the whole request rather than being skipped.
        for (const auto& id : *ids) {
            auto video = store.cache->videoOfID(id);
            if (!video)
                return failure("no video " + id + " in the library");
            videos.push_back(std::move(video));
        }
    } else if (request.folder) {
        const auto folder = store.folder->folderNamed(*request.folder);
        if (!folder)
            return failure("no folder named \"" + *request.folder + "\"");
        videos = store.folder->orderedVideosInFolder(*folder);
    } else if (request.playlist) {
        const auto playlist = store.playlist->playlistNamed(*request.playlist);
        if (!playlist)
            return failure("no playlist named \"" + *request.playlist + "\"");
        auto items = playlist->videos();
        // A stable sort keeps items with equal order in the playlist's own sequence. Items whose
        // video() is empty are then dropped.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });
        for (const auto& item : items) {
            if (auto video = item->video())
                videos.push_back(std::move(video));
        }
    } else {
        videos = store.cache->videos();
    }
    auto queue = KNVideo::playerVideosOfVideos(videos);
    if (queue.empty())
        return failure(videos.empty() ? "nothing to play" : "none of these videos has finished downloading");
    return queue;
}

} // namespace kinora
