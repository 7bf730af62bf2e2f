#pragma once

#include "platform/foundation/Value.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ManagedObjectContext;
class ManagedObjectModel;
class PersistentStore;
} // namespace platform

namespace kinora {

// The local store stack the application delegate exposes: the model, the store file
// (Documents/Kinoraview.CDBStore) and the one context every service shares. Each part
// is made on first use and kept for the life of the stack. A store that cannot be
// opened or saved ends the process ("Unresolved error ..."): every screen reads it, and
// nothing sensible can go on without it.
//
// Another process (the command line beside the application, or a second command) may
// use the same store at the same time: the context takes in what it commits before each
// fetch and save and whenever the store's file changes (kStoreCheckInterval is the backstop
// where file changes cannot be heard), so the services' live lists and their notifications
// follow it.
//
// Main thread only: called on any other thread the accessors return none and
// saveContext() does nothing.
class CoreDataStack {
public:
    static constexpr std::chrono::seconds kStoreCheckInterval { 1 };

    // documents: where the store file lives; resources: where a seed store may be shipped.
    explicit CoreDataStack(std::filesystem::path documents, std::filesystem::path resources);
    // The current Documents and resource directories.
    CoreDataStack();
    ~CoreDataStack();
    CoreDataStack(const CoreDataStack&) = delete;
    CoreDataStack& operator=(const CoreDataStack&) = delete;

    static std::string coreDateName() { return "Kinoraview"; }
    std::filesystem::path storePath() const;

    std::shared_ptr<const platform::ManagedObjectModel> managedObjectModel();
    std::shared_ptr<platform::PersistentStore> persistentStoreCoordinator();
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
    void saveContext();

    // The time stamped on inserts, moves and viewings.
    platform::Date now() const { return m_dateSource ? m_dateSource() : std::chrono::system_clock::now(); }
    void setDateSourceForTesting(std::function<platform::Date()> source) { m_dateSource = std::move(source); }

private:
    const std::filesystem::path m_documents;
    const std::filesystem::path m_resources;
    std::shared_ptr<const platform::ManagedObjectModel> m_model;
    std::shared_ptr<platform::PersistentStore> m_store;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
    std::function<platform::Date()> m_dateSource;
};

} // namespace kinora
