#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/store/IndexPath.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/detail/SortKey.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

// A live, sorted list over one fetch request: after performFetch() it follows every
// change its context processes and tells its delegate exactly which rows were inserted,
// deleted, moved or updated. One section; the fetch limit is not applied to the live
// list. A change costs a lookup per changed object (binary search) plus the shift of the
// row array, never a new fetch.
//
// Main thread only. Holds its context strongly and its delegate weakly.
// Known limit: an object whose match depends on a related object (a predicate such as
// "folder.name == %@") is re-examined only when the object itself changes.
class FetchedResultsController : public ContextObserver, public std::enable_shared_from_this<FetchedResultsController> {
public:
    static std::shared_ptr<FetchedResultsController> create(std::shared_ptr<ManagedObjectContext>, FetchRequest);

    const FetchRequest& fetchRequest() const { return m_request; }
    // Takes effect at the next performFetch().
    FetchRequest& fetchRequest() { return m_request; }
    const std::shared_ptr<ManagedObjectContext>& managedObjectContext() const { return m_context; }

    // Fetches the list again; no change callbacks are sent for the difference.
    Status performFetch();

    const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const { return m_objects; }
    std::size_t count() const { return m_objects.size(); }
    std::shared_ptr<ManagedObject> objectAtIndexPath(IndexPath) const;
    std::optional<IndexPath> indexPathForObject(const ManagedObject&) const;

    void setDelegate(std::weak_ptr<FetchedResultsControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void contextDidProcessChanges(ManagedObjectContext&, const ChangeSet&) override;

private:
    FetchedResultsController(std::shared_ptr<ManagedObjectContext>, FetchRequest);

    // The row an object had when its key was recorded.
    std::size_t rowOfKey(const detail::SortKey&) const;
    bool matches(const ManagedObject&) const;

    std::shared_ptr<ManagedObjectContext> m_context;
    FetchRequest m_request;
    const EntityDescription* m_entity { nullptr };
    detail::SortSpec m_spec;
    bool m_fetched { false };
    std::vector<std::shared_ptr<ManagedObject>> m_objects;
    // The sort values of each listed object as they were when it took its row.
    std::unordered_map<const ManagedObject*, detail::SortKey> m_keys;
    std::weak_ptr<FetchedResultsControllerDelegate> m_delegate;
};

} // namespace platform
