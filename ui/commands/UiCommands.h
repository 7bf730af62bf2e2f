#pragma once

#include "platform/cli/CommandRegistry.h"

#include <string>

namespace kinora {

// `ui` (the application in a window) and `snapshot` (a screen drawn to a PNG,
// headless).
void registerUiCommands(platform::cli::CommandRegistry&);

// What opens the window: `kinora` with no command, `kinora ui [ROUTE]` and `kinora URL`.
struct WindowOptions {
    std::string device { "tablet" };
    std::string route;
    // A link to open once start-up has run; a window already running takes it instead.
    std::string link;
};
int openApplicationWindow(platform::cli::CommandContext&, const WindowOptions&);

} // namespace kinora
