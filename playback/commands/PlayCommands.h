#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// `kinora play`: plays downloaded videos in the terminal through the queue controller.
void registerPlayCommands(platform::cli::CommandRegistry&);

} // namespace kinora
