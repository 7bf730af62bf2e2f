#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// library, folders, playlists and history.
void registerCacheCommands(platform::cli::CommandRegistry&);

} // namespace kinora
