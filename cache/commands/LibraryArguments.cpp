/*
 * Helpers for library and download commands: they get the store services to work on and turn
 * command arguments into the library's videos.
 */
#include "cache/commands/LibraryArguments.h"

#include "cache/KNVideo.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/VideoArguments.h"
#include "platform/foundation/RunLoop.h"

namespace kinora {

StoreServices LibraryArguments::services()
{
    // The store belongs to the main thread; a command runs on the process's first one.
    (void)platform::RunLoop::main();
    // Services the application already shares take precedence. A new set is created only when
    // there are none.
    if (auto shared = StoreServices::shared())
        return shared;
    return StoreServices::create();
}

std::variant<std::vector<std::shared_ptr<KNVideo>>, int> LibraryArguments::videos(platform::cli::CommandContext& context,
    YCCoreDataCacheService& cache, const std::vector<std::string>& arguments)
{
    // If an argument is malformed, the command ends with a usage status before anything is looked
    // up.
    auto ids = VideoArguments::videoIDs(arguments);
    if (!ids)
        return context.fail(ids.error().localizedDescription(), platform::cli::kUsage);
    std::vector<std::shared_ptr<KNVideo>> videos;
    // If any ID is missing from the cache, the whole command fails with that ID named, and none of
    // the videos found so far are returned.
    for (const auto& id : *ids) {
        auto video = cache.videoOfID(id);
        if (!video)
            return context.fail("no video " + id + " in the library");
        videos.push_back(std::move(video));
    }
    return videos;
}

} // namespace kinora
