#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// settings, region, language and link.
void registerAppCommands(platform::cli::CommandRegistry&);

} // namespace kinora
