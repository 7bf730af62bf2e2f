#pragma once

#include "app/YCAppDelegate.h"

#include <memory>

namespace kinora {

// The download manager's part of start-up and the lifecycle. createServices runs the hook
// it replaced (the store services come first), then makes the download manager over the
// delegate's services and Wi-Fi monitor, hands it to the delegate and attaches it to the
// cache service; downloadQueue gives its queue to the background task. Install after
// installStoreStartupHooks.
void installDownloadStartupHooks(YCAppDelegate::StartupHooks&, std::weak_ptr<YCAppDelegate>);

} // namespace kinora
