#pragma once

#include "cache/KNVideo.h"
#include "platform/cli/CommandRegistry.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <string>

namespace kinora {

// What the download command asks of the video service: a video's entry (title, author,
// duration, thumbnail), so a new download is named as the screens name it. Called on the
// main thread; the completion runs there, exactly once. The command line, which sits
// above the cache and the service, supplies it.
using VideoEntryLookup = std::function<void(const std::string& videoID, std::function<void(platform::Result<FeedVideoFields>)>)>;

// download, downloads, pause, resume, rm and resolve. Without a lookup a new download is
// titled by its ID until it is played.
void registerDownloadCommands(platform::cli::CommandRegistry&, VideoEntryLookup = {});

} // namespace kinora
