#pragma once

#include "core/StartupHooks.h"

#include <memory>

namespace kinora {

class CoreDataStack;
class YCCoreDataCacheService;
class YCCoreDataFolderService;
class YCCoreDataHistoryService;
class YCCoreDataPBPlaylistService;

// The local store and its four shared services, made in start-up order: cache, history,
// folders (which repairs the folders against the cached videos), playlists. Making the
// first one opens the store.
struct StoreServices {
    std::shared_ptr<CoreDataStack> stack;
    std::shared_ptr<YCCoreDataCacheService> cache;
    std::shared_ptr<YCCoreDataHistoryService> history;
    std::shared_ptr<YCCoreDataFolderService> folder;
    std::shared_ptr<YCCoreDataPBPlaylistService> playlist;

    // On the store in the current Documents directory.
    static StoreServices create();
    static StoreServices create(std::shared_ptr<CoreDataStack>);

    // The services of this process, once start-up has made them (empty before, and
    // after shutdown). Main thread only.
    static const StoreServices& shared();
    static void setShared(StoreServices);
    explicit operator bool() const { return stack && cache && history && folder && playlist; }
};

// The local store's part of start-up: createServices makes the store services and makes
// them the shared ones, then runs the hook it replaced (the download manager comes after
// the store services); saveContext saves the store, then runs the hook it replaced;
// releaseServices runs the hook it replaced, then saves and lets the services go.
void installStoreStartupHooks(StartupHooks&);

} // namespace kinora
