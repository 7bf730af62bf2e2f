#pragma once

#include "platform/store/FetchedResultsController.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class CoreDataStack;

// Posted by every store service (object: the service, as a YCCoreDataService pointer)
// while the context processes changes; read them with CoreDataChange::of().
inline constexpr const char* KNCoreDataVideoWillChangeContentNotification = "KNCoreDataVideoWillChangeContentNotification";
inline constexpr const char* KNCoreDataVideoInsertedNotification = "KNCoreDataVideoInsertedNotification";
inline constexpr const char* KNCoreDataVideoDeletedNotification = "KNCoreDataVideoDeletedNotification";
inline constexpr const char* KNCoreDataVideoMovedNotification = "KNCoreDataVideoMovedNotification";
inline constexpr const char* KNCoreDataVideoUpdatedNotification = "KNCoreDataVideoUpdatedNotification";
inline constexpr const char* KNCoreDataVideoDidChangeContentNotification = "KNCoreDataVideoDidChangeContentNotification";

// The common part of the store services: a live sorted list of one entity, lookups over
// it, deletes, and the announcement of every change of the list, first by notification
// and then to the delegate. Subclasses name the entity, order and filter, and add the
// entity's rules.
//
// Make services with their create() functions (the list needs the subclass's entity, so
// it is built after construction). Main thread only. The service owns its live list;
// the delegate is held weakly.
class YCCoreDataService : public platform::FetchedResultsControllerDelegate, public std::enable_shared_from_this<YCCoreDataService> {
public:
    ~YCCoreDataService() override;

    virtual std::string entityName() const { return {}; }
    virtual std::vector<platform::SortDescriptor> sortDescriptors() const { return {}; }
    virtual std::optional<platform::Predicate> predicate() const { return std::nullopt; }

    // The live list, made on first read.
    const std::shared_ptr<platform::FetchedResultsController>& fetchedResultsController();
    // A separate live list of the same entity for a screen's own view, already fetched;
    // none if the fetch fails. No sort list means the service's own order.
    std::shared_ptr<platform::FetchedResultsController> fetchedResultsControllerWithSortDescriptors(
        std::optional<std::vector<platform::SortDescriptor>> sortDescriptors, std::optional<platform::Predicate> predicate,
        std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate);
    std::shared_ptr<platform::FetchedResultsController> fetchedResultsControllerWithSortDescriptors(
        std::optional<std::vector<platform::SortDescriptor>> sortDescriptors, std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate)
    {
        return fetchedResultsControllerWithSortDescriptors(std::move(sortDescriptors), std::nullopt, std::move(delegate));
    }
    std::shared_ptr<platform::FetchedResultsController> fetchedResultsControllerWithDelegate(std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate)
    {
        return fetchedResultsControllerWithSortDescriptors(std::nullopt, std::nullopt, std::move(delegate));
    }

    std::shared_ptr<platform::ManagedObjectContext> context() const;
    const std::shared_ptr<CoreDataStack>& stack() const { return m_stack; }
    void save();

    std::size_t count();
    const std::vector<std::shared_ptr<platform::ManagedObject>>& objects();
    std::shared_ptr<platform::ManagedObject> objectAtIndex(std::size_t);

    // Deletes from the context, saving when asked. Subclasses add their entity's rules
    // (and may refuse); deleteObjects() and deleteAll() go through this for each object.
    virtual void deleteObject(const std::shared_ptr<platform::ManagedObject>&, bool save = true);
    void deleteObjectAtIndex(std::size_t);
    virtual void deleteObjects(const std::vector<std::shared_ptr<platform::ManagedObject>>&);
    void deleteAll();

    std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The live list's callbacks: each posts its notification, then reaches the delegate.
    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

    // The object being announced by the notification this service is posting now.
    const std::shared_ptr<platform::ManagedObject>& announcedObject() const { return m_announcedObject; }

protected:
    explicit YCCoreDataService(std::shared_ptr<CoreDataStack>);
    // Makes the live list and fetches it; a list that cannot be fetched ends the process.
    virtual void init();

    template<typename Service, typename... Arguments>
    static std::shared_ptr<Service> make(Arguments&&... arguments)
    {
        std::shared_ptr<Service> service(new Service(std::forward<Arguments>(arguments)...));
        service->init();
        return service;
    }

    // A fresh fetch of the entity, outside the live list; none (logged) if it fails.
    std::vector<std::shared_ptr<platform::ManagedObject>> fetch(const std::string& entity, std::optional<platform::Predicate>,
        std::vector<platform::SortDescriptor>);

private:
    std::shared_ptr<CoreDataStack> m_stack;
    std::shared_ptr<platform::FetchedResultsController> m_fetchedResultsController;
    std::weak_ptr<platform::FetchedResultsControllerDelegate> m_delegate;
    std::shared_ptr<platform::ManagedObject> m_announcedObject;
};

} // namespace kinora
