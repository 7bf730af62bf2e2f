/*
 * Builds the five store pieces on one stack and keeps the process-wide copy in a function-local
 * static, which shared() reads and setShared() replaces. installStoreStartupHooks wraps whatever
 * hooks were already installed, so the store exists before the next hook runs and is saved before
 * the hooks it wraps run or are released after them.
 */
#include "cache/StoreServices.h"

#include "cache/CoreDataStack.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"

namespace kinora {

StoreServices StoreServices::create()
{
    // A freshly made default stack, which every service then shares.
    return create(std::make_shared<CoreDataStack>());
}

StoreServices StoreServices::create(std::shared_ptr<CoreDataStack> stack)
{
    StoreServices services;
    services.stack = std::move(stack);
    services.cache = YCCoreDataCacheService::create(services.stack);
    services.history = YCCoreDataHistoryService::create(services.stack);
    // The folder service takes the cache service, so the cache must be made first; moved above it,
    // this would pass an empty pointer.
    services.folder = YCCoreDataFolderService::create(services.stack, services.cache);
    services.playlist = YCCoreDataPBPlaylistService::create(services.stack);
    return services;
}

namespace {
// Main thread only, like the services themselves.
StoreServices& sharedServices()
{
    static StoreServices services;
    return services;
}
} // namespace

const StoreServices& StoreServices::shared()
{
    return sharedServices();
}

void StoreServices::setShared(StoreServices services)
{
    sharedServices() = std::move(services);
}

void installStoreStartupHooks(StartupHooks& hooks)
{
    hooks.createServices = [next = std::move(hooks.createServices)] {
        StoreServices::setShared(StoreServices::create());
        if (next)
            next();
    };
    hooks.saveContext = [next = std::move(hooks.saveContext)] {
        if (const auto& stack = StoreServices::shared().stack)
            stack->saveContext();
        if (next)
            next();
    };
    // The replaced hook runs first, so later parts release while the store still exists; resetting
    // to an empty value makes shared() test false afterwards.
    hooks.releaseServices = [next = std::move(hooks.releaseServices)] {
        if (next)
            next();
        if (const auto& stack = StoreServices::shared().stack)
            stack->saveContext();
        StoreServices::setShared({});
    };
}

} // namespace kinora
