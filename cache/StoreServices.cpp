#include "cache/StoreServices.h"

#include "cache/CoreDataStack.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"

namespace kinora {

StoreServices StoreServices::create()
{
    return create(std::make_shared<CoreDataStack>());
}

StoreServices StoreServices::create(std::shared_ptr<CoreDataStack> stack)
{
    StoreServices services;
    services.stack = std::move(stack);
    services.cache = YCCoreDataCacheService::create(services.stack);
    services.history = YCCoreDataHistoryService::create(services.stack);
    services.folder = YCCoreDataFolderService::create(services.stack, services.cache);
    services.playlist = YCCoreDataPBPlaylistService::create(services.stack);
    return services;
}

StoreServices StoreServices::ofSharedDelegate()
{
    StoreServices services;
    if (auto delegate = YCAppDelegate::sharedDelegate()) {
        services.stack = delegate->coreDataStack();
        services.cache = delegate->coreDataCacheService();
        services.history = delegate->coreDataHistoryService();
        services.folder = delegate->coreDataFolderService();
        services.playlist = delegate->coreDataPBPlaylistService();
    }
    return services;
}

void installStoreStartupHooks(YCAppDelegate::StartupHooks& hooks, std::weak_ptr<YCAppDelegate> weakDelegate)
{
    hooks.createServices = [weakDelegate, next = std::move(hooks.createServices)] {
        if (auto delegate = weakDelegate.lock()) {
            auto services = StoreServices::create();
            delegate->setCoreDataServices(services.stack, services.cache, services.history, services.folder, services.playlist);
        }
        if (next)
            next();
    };
    hooks.saveContext = [weakDelegate, next = std::move(hooks.saveContext)] {
        if (auto delegate = weakDelegate.lock(); delegate && delegate->coreDataStack())
            delegate->coreDataStack()->saveContext();
        if (next)
            next();
    };
}

} // namespace kinora
