#include "cache/DownloadStartupHooks.h"

#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"

namespace kinora {

void installDownloadStartupHooks(YCAppDelegate::StartupHooks& hooks, std::weak_ptr<YCAppDelegate> weakDelegate)
{
    hooks.createServices = [weakDelegate, previous = std::move(hooks.createServices)] {
        if (previous)
            previous();
        auto delegate = weakDelegate.lock();
        if (!delegate || !delegate->coreDataCacheService())
            return;
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = delegate->coreDataCacheService();
        configuration.folders = delegate->coreDataFolderService();
        configuration.reachWifi = delegate->reachWifi();
        auto manager = YCVideoDownloadService::create(std::move(configuration));
        delegate->coreDataCacheService()->setVideoDownloadControl(manager);
        delegate->setVideoDownloadService(std::move(manager));
    };
    hooks.downloadQueue = [weakDelegate]() -> platform::OperationQueue* {
        auto delegate = weakDelegate.lock();
        if (!delegate || !delegate->videoDownloadService())
            return nullptr;
        return &delegate->videoDownloadService()->queue();
    };
}

} // namespace kinora
