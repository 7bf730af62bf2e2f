#pragma once

#include "platform/foundation/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Starts desktop helpers (xdg-open, xdg-email) without waiting for them. The arguments go
// to the program as they are, never through a shell, so a link or a message cannot
// smuggle in a command. Injected where it is used, so tests record the argv instead.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts argv[0], looked up in PATH, with argv as its arguments.
    virtual Status launch(const std::vector<std::string>& argv) = 0;

    // The launcher that really spawns (posix_spawnp); finished children are reaped.
    static std::shared_ptr<ProcessLauncher> system();
};

} // namespace platform
