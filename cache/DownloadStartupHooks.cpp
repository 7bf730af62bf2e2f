/*
 * Wraps the hooks already installed so that each new hook chains to the one it replaced.
 * createServices runs the old hook first, and releaseServices runs it last.
 */
#include "cache/DownloadStartupHooks.h"

#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"

namespace kinora {

void installDownloadStartupHooks(StartupHooks& hooks, std::function<std::shared_ptr<platform::Reachability>()> reachWifi,
    DownloadManagerRole role)
{
    // The previous hook runs first so that StoreServices::shared() is filled in. Without a cache
    // service no manager is made and the shared one is left as it was.
    hooks.createServices = [reachWifi = std::move(reachWifi), role, previous = std::move(hooks.createServices)] {
        if (previous)
            previous();
        const auto& services = StoreServices::shared();
        if (!services.cache)
            return;
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = services.cache;
        configuration.folders = services.folder;
        configuration.reachWifi = reachWifi ? reachWifi() : nullptr;
        configuration.runsDownloads = role == DownloadManagerRole::RunsDownloads;
        configuration.runLockFile = YCVideoDownloadService::runLockFileOfTheStore();
        auto manager = YCVideoDownloadService::create(std::move(configuration));
        services.cache->setVideoDownloadControl(manager);
        YCVideoDownloadService::setSharedService(std::move(manager));
    };
    // Gives nullptr when there is no shared manager or when the manager only keeps rules, so no
    // background task drains a queue in that process.
    hooks.downloadQueue = []() -> platform::OperationQueue* {
        const auto& manager = YCVideoDownloadService::sharedService();
        return manager && manager->runsDownloads() ? &manager->queue() : nullptr;
    };
    hooks.releaseServices = [previous = std::move(hooks.releaseServices)] {
        // The manager is stopped and unset before the previous hook releases the store services it
        // works over.
        if (const auto& manager = YCVideoDownloadService::sharedService())
            manager->stopAllDownloads();
        YCVideoDownloadService::setSharedService(nullptr);
        if (previous)
            previous();
    };
}

} // namespace kinora
