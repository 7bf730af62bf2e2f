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
// An object whose match depends on a related object (a predicate such as "folder.name ==
// %@") is examined again when that related object changes, too: renaming a folder takes
// its videos out of a list of the old name, and a listed video whose folder's name changed
// but still matches is reported as updated. Changes other connections commit arrive like
// local ones, once the context has taken them in.
//
// Main thread only. Holds its context strongly and its delegate weakly.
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
    // The objects of the entity that point at a changed object through a relationship the
    // predicate follows: their match may have changed although they did not.
    std::vector<std::shared_ptr<ManagedObject>> objectsOfChangedRelatives(const ChangeSet&) const;
    // The values of the predicate's key paths through relationships.
    std::vector<Value> followedValues(const ManagedObject&) const;

    std::shared_ptr<ManagedObjectContext> m_context;
    FetchRequest m_request;
    const EntityDescription* m_entity { nullptr };
    detail::SortSpec m_spec;
    // The to-one relationships the predicate follows, and the key paths through them.
    std::vector<const RelationshipDescription*> m_followed;
    std::vector<std::string> m_followedPaths;
    // What each listed object read through those key paths when last examined.
    std::unordered_map<const ManagedObject*, std::vector<Value>> m_followedValues;
    bool m_fetched { false };
    std::vector<std::shared_ptr<ManagedObject>> m_objects;
    // The sort values of each listed object as they were when it took its row.
    std::unordered_map<const ManagedObject*, detail::SortKey> m_keys;
    std::weak_ptr<FetchedResultsControllerDelegate> m_delegate;
};

} // namespace platform
