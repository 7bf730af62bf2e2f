#pragma once

#include "cache/StoreServices.h"
#include "platform/cli/CommandRegistry.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kinora {

class KNVideo;
class YCCoreDataCacheService;

// What the library and download commands share in reading their arguments.
class LibraryArguments {
public:
    // The running application's services when there are any (so its player's guard
    // applies), otherwise the store under the chosen home for this one command.
    static StoreServices services();

    // The videos of the IDs or links given, each once, or the exit status after saying
    // why not (a wrong argument, a video the library does not have).
    static std::variant<std::vector<std::shared_ptr<KNVideo>>, int> videos(platform::cli::CommandContext& context,
        YCCoreDataCacheService& cache, const std::vector<std::string>& arguments);
};

} // namespace kinora
