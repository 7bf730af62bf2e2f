#pragma once

#include "platform/cli/CommandRegistry.h"

namespace kinora {

// `ui` (a window on a screen) and `snapshot` (a screen drawn to a PNG, headless).
void registerUiCommands(platform::cli::CommandRegistry&);

} // namespace kinora
