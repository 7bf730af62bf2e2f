#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// download, downloads, pause, resume, rm and resolve.
void registerDownloadCommands(platform::cli::CommandRegistry&);

} // namespace kinora
