#pragma once

#include "core/StartupHooks.h"

#include <functional>
#include <memory>

namespace platform {
class Reachability;
}

namespace kinora {

// The download manager's part of start-up and the lifecycle. createServices runs the hook
// it replaced (the store services come first), then makes the download manager over the
// shared store services and the Wi-Fi monitor that reachWifi gives, makes it the shared
// one and attaches it to the cache service; downloadQueue gives its queue to the
// background task; releaseServices stops the manager (its unfinished downloads resume at
// the next start) before the store services go. Install after installStoreStartupHooks.
//
// A process whose manager does not run downloads (KeepsRules) still applies the
// manager's rules and can queue videos for the process that runs them.
enum class DownloadManagerRole { RunsDownloads, KeepsRules };
void installDownloadStartupHooks(StartupHooks&, std::function<std::shared_ptr<platform::Reachability>()> reachWifi,
    DownloadManagerRole = DownloadManagerRole::RunsDownloads);

} // namespace kinora
