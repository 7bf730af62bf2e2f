/*
 * Builds the store stack lazily on the main thread. The context needs the store, and the store
 * needs the model, so the first managedObjectContext() call makes all three in that order. Later
 * calls return the kept objects.
 */
#include "cache/CoreDataStack.h"

#include "cache/CacheModel.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/UnresolvedError.h"

namespace kinora {

namespace {

// The store in Documents and the shipped seed store both use this name, Kinoraview.CDBStore.
std::string storeFileName() { return CoreDataStack::coreDateName() + ".CDBStore"; }

} // namespace

CoreDataStack::CoreDataStack(std::filesystem::path documents, std::filesystem::path resources)
    : m_documents(std::move(documents))
    , m_resources(std::move(resources))
{
}

CoreDataStack::CoreDataStack()
    : CoreDataStack(platform::Directories::current().documents, platform::resourceDirectory())
{
}

CoreDataStack::~CoreDataStack() = default;

std::filesystem::path CoreDataStack::storePath() const
{
    return m_documents / storeFileName();
}

std::shared_ptr<const platform::ManagedObjectModel> CoreDataStack::managedObjectModel()
{
    // Off the main thread none is returned and nothing is kept, so a later main-thread call still
    // builds the model.
    if (!platform::RunLoop::isMainThread())
        return nullptr;
    if (!m_model)
        m_model = cacheModel();
    return m_model;
}

std::shared_ptr<platform::PersistentStore> CoreDataStack::persistentStoreCoordinator()
{
    if (!platform::RunLoop::isMainThread())
        return nullptr;
    if (m_store)
        return m_store;
    auto model = managedObjectModel();
    const auto path = storePath();
    std::error_code error;
    // With the error_code overloads a failed existence check or copy never throws, and the open
    // below goes ahead either way.
    if (!std::filesystem::exists(path, error)) {
        // A shipped seed store starts the library; without one (or if the copy fails)
        // an empty store is created below.
        const auto seed = m_resources / storeFileName();
        if (std::filesystem::is_regular_file(seed, error))
            std::filesystem::copy_file(seed, path, error);
    }
    // A failed open ends the process through terminateWithUnresolvedError, so m_store is only ever
    // set to an opened store.
    auto store = platform::PersistentStore::open(model, path);
    if (!store)
        platform::terminateWithUnresolvedError(store.error());
    m_store = std::move(*store);
    return m_store;
}

std::shared_ptr<platform::ManagedObjectContext> CoreDataStack::managedObjectContext()
{
    if (!platform::RunLoop::isMainThread())
        return nullptr;
    if (m_context)
        return m_context;
    auto store = persistentStoreCoordinator();
    if (!store)
        return nullptr;
    m_context = platform::ManagedObjectContext::create(std::move(store));
    // The store check is bound to the main run loop, in keeping with the main-thread rule of the
    // other accessors.
    m_context->watchStore(platform::RunLoop::main(), kStoreCheckInterval);
    return m_context;
}

void CoreDataStack::saveContext()
{
    // Does nothing before the context exists or when nothing has changed, so calling it often
    // costs no write.
    if (!platform::RunLoop::isMainThread() || !m_context || !m_context->hasChanges())
        return;
    if (auto saved = m_context->save(); !saved)
        platform::terminateWithUnresolvedError(saved.error());
}

} // namespace kinora
