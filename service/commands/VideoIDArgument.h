#pragma once

#include "platform/cli/CommandRegistry.h"

#include <string>
#include <variant>

namespace kinora {

// The video ID an argument names (an ID or a video link), checked before anything is asked
// of the account or the service; otherwise the usage failure, said.
std::variant<std::string, int> videoIDArgument(platform::cli::CommandContext& context, const std::string& argument);

} // namespace kinora
