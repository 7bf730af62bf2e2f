/*
 * Turns an argument into a video ID, or reports a usage failure through the context and returns
 * its status.
 */
#include "service/commands/VideoIDArgument.h"

#include "core/VideoArguments.h"

namespace kinora {

std::variant<std::string, int> videoIDArgument(platform::cli::CommandContext& context, const std::string& argument)
{
    auto id = VideoArguments::videoID(argument);
    if (!id)
        return context.fail(id.error().localizedDescription(), platform::cli::kUsage);
    return *id;
}

} // namespace kinora
