#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// feed, search, video, comments, channel and related: the service's lists and entries,
// printed as tables of their display strings or, with --json, as one document.
void registerFeedCommands(platform::cli::CommandRegistry&);

} // namespace kinora
