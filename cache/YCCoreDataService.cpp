/*
 * Gives every store service one live, sorted list of its subclass's entity, built on first use by
 * reading the subclass's entityName(), predicate() and sortDescriptors(). Count, objects and index
 * lookups read that list, and deletes go through the stack's context. make() owns the service by a
 * shared_ptr before calling init(), so the list can hold a weak reference back to the service.
 * Each list callback first posts a notification with the service as object, then forwards to the
 * weakly held delegate. During the change post, m_announcedObject holds the changed object.
 */
#include "cache/YCCoreDataService.h"

#include "cache/CoreDataChange.h"
#include "cache/CoreDataStack.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/UnresolvedError.h"

namespace kinora {

using platform::FetchedResultsChangeType;

// The list is not built here: inside the constructor, virtual calls reach only the base versions,
// and shared_from_this() is not usable yet.
YCCoreDataService::YCCoreDataService(std::shared_ptr<CoreDataStack> stack)
    : m_stack(std::move(stack))
{
}

YCCoreDataService::~YCCoreDataService() = default;

// Runs after make() has wrapped the object, so the subclass overrides and shared_from_this() are
// both in effect when the list is built.
void YCCoreDataService::init()
{
    (void)fetchedResultsController();
}

const std::shared_ptr<platform::FetchedResultsController>& YCCoreDataService::fetchedResultsController()
{
    // Once built, the list is reused as is, so later changes to predicate() or sortDescriptors()
    // are not picked up here.
    if (m_fetchedResultsController)
        return m_fetchedResultsController;
    platform::FetchRequest request(entityName(), predicate(), sortDescriptors());
    auto controller = platform::FetchedResultsController::create(context(), std::move(request));
    // Only a weak reference goes to the controller, because the service owns the controller and a
    // strong one would keep both alive.
    controller->setDelegate(std::weak_ptr<platform::FetchedResultsControllerDelegate>(shared_from_this()));
    // Every screen and rule of the service reads this list; without it there is nothing
    // to show or change.
    if (auto fetched = controller->performFetch(); !fetched)
        platform::terminateWithUnresolvedError(fetched.error());
    m_fetchedResultsController = std::move(controller);
    return m_fetchedResultsController;
}

std::shared_ptr<platform::FetchedResultsController> YCCoreDataService::fetchedResultsControllerWithSortDescriptors(
    std::optional<std::vector<platform::SortDescriptor>> sort, std::optional<platform::Predicate> filter,
    std::weak_ptr<platform::FetchedResultsControllerDelegate> delegate)
{
    // Only the sort falls back to the service's own order; a missing filter means every object of
    // the entity, not predicate().
    platform::FetchRequest request(entityName(), std::move(filter), sort ? std::move(*sort) : sortDescriptors());
    auto controller = platform::FetchedResultsController::create(context(), std::move(request));
    controller->setDelegate(std::move(delegate));
    // Unlike the main list, a failed fetch here is logged and gives null rather than ending the
    // process.
    if (auto fetched = controller->performFetch(); !fetched) {
        platform::logLine("Cannot fetch " + entityName() + ": " + fetched.error().localizedDescription());
        return nullptr;
    }
    return controller;
}

std::shared_ptr<platform::ManagedObjectContext> YCCoreDataService::context() const
{
    return m_stack->managedObjectContext();
}

void YCCoreDataService::save()
{
    m_stack->saveContext();
}

std::size_t YCCoreDataService::count()
{
    return fetchedResultsController()->count();
}

const std::vector<std::shared_ptr<platform::ManagedObject>>& YCCoreDataService::objects()
{
    return fetchedResultsController()->fetchedObjects();
}

std::shared_ptr<platform::ManagedObject> YCCoreDataService::objectAtIndex(std::size_t index)
{
    // The list is read as a single section, so row index is section 0.
    return fetchedResultsController()->objectAtIndexPath({ 0, index });
}

void YCCoreDataService::deleteObject(const std::shared_ptr<platform::ManagedObject>& object, bool saveNow)
{
    // A null object does nothing, and no save follows.
    if (!object)
        return;
    // A failed delete is only logged; the save still runs when asked.
    if (auto deleted = context()->deleteObject(object); !deleted)
        platform::logLine("Cannot delete the " + object->entity().name() + ": " + deleted.error().localizedDescription());
    if (saveNow)
        save();
}

void YCCoreDataService::deleteObjectAtIndex(std::size_t index)
{
    deleteObject(objectAtIndex(index));
}

void YCCoreDataService::deleteObjects(const std::vector<std::shared_ptr<platform::ManagedObject>>& objects)
{
    // Each delete skips its own save, so the whole batch is written by one save at the end.
    for (const auto& object : objects)
        deleteObject(object, false);
    save();
}

void YCCoreDataService::deleteAll()
{
    // The list shrinks as the deletes are processed; walk a copy.
    const auto all = objects();
    for (const auto& object : all)
        deleteObject(object, false);
    save();
}

std::vector<std::shared_ptr<platform::ManagedObject>> YCCoreDataService::fetch(const std::string& entity, std::optional<platform::Predicate> filter,
    std::vector<platform::SortDescriptor> sort)
{
    auto fetched = context()->executeFetchRequest(platform::FetchRequest(entity, std::move(filter), std::move(sort)));
    if (!fetched) {
        platform::logLine("Cannot fetch " + entity + ": " + fetched.error().localizedDescription());
        return {};
    }
    return std::move(*fetched);
}

void YCCoreDataService::controllerWillChangeContent(platform::FetchedResultsController& controller)
{
    // The cast makes the posted object the YCCoreDataService pointer that observers compare
    // against, whatever the subclass.
    platform::NotificationCenter::defaultCenter().post(KNCoreDataVideoWillChangeContentNotification, static_cast<const YCCoreDataService*>(this));
    if (auto delegate = m_delegate.lock())
        delegate->controllerWillChangeContent(controller);
}

void YCCoreDataService::didChangeObject(platform::FetchedResultsController& controller, const std::shared_ptr<platform::ManagedObject>& object,
    std::optional<platform::IndexPath> indexPath, FetchedResultsChangeType type, std::optional<platform::IndexPath> newIndexPath)
{
    const char* name = nullptr;
    switch (type) {
    case FetchedResultsChangeType::Insert:
        name = KNCoreDataVideoInsertedNotification;
        break;
    case FetchedResultsChangeType::Delete:
        name = KNCoreDataVideoDeletedNotification;
        break;
    case FetchedResultsChangeType::Move:
        name = KNCoreDataVideoMovedNotification;
        break;
    case FetchedResultsChangeType::Update:
        name = KNCoreDataVideoUpdatedNotification;
        break;
    }
    platform::Dictionary userInfo;
    // Observers get only the entity name and primary key; the object itself is reached through
    // announcedObject() while the post runs.
    if (object) {
        userInfo["object"] = platform::Dictionary {
            { "entity", object->entity().name() },
            { "primaryKey", object->primaryKey() },
        };
    }
    if (indexPath)
        userInfo["indexPath"] = CoreDataChange::valueOfIndexPath(*indexPath);
    if (newIndexPath)
        userInfo["newIndexPath"] = CoreDataChange::valueOfIndexPath(*newIndexPath);

    // Observers read the object through CoreDataChange while the post runs; a nested
    // change announced meanwhile must not leave this one's object behind.
    auto previous = std::exchange(m_announcedObject, object);
    platform::NotificationCenter::defaultCenter().post(name, static_cast<const YCCoreDataService*>(this), std::move(userInfo));
    // Restoring the previous value puts back the object of an outer announcement still being
    // posted.
    m_announcedObject = std::move(previous);

    // The delegate hears the change only after the notification and after m_announcedObject is
    // restored.
    if (auto delegate = m_delegate.lock())
        delegate->didChangeObject(controller, object, indexPath, type, newIndexPath);
}

void YCCoreDataService::controllerDidChangeContent(platform::FetchedResultsController& controller)
{
    platform::NotificationCenter::defaultCenter().post(KNCoreDataVideoDidChangeContentNotification, static_cast<const YCCoreDataService*>(this));
    if (auto delegate = m_delegate.lock())
        delegate->controllerDidChangeContent(controller);
}

} // namespace kinora
