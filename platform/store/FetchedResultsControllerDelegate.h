#pragma once

#include "platform/store/IndexPath.h"

#include <memory>
#include <optional>

namespace platform {

class FetchedResultsController;
class ManagedObject;

enum class FetchedResultsChangeType { Insert = 1, Delete = 2, Move = 3, Update = 4 };

// Receives the changes of a live list, batch by batch: controllerWillChangeContent, then
// one didChangeObject per changed row, then controllerDidChangeContent. Index paths follow
// the rules of a table view's batch update: indexPath is the row before the batch (for
// delete, move and update), newIndexPath the row after it (for insert, move and update).
// Every callback is optional.
class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController&) { }
    virtual void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>& /* object */,
        std::optional<IndexPath> /* indexPath */, FetchedResultsChangeType, std::optional<IndexPath> /* newIndexPath */)
    {
    }
    virtual void controllerDidChangeContent(FetchedResultsController&) { }
};

} // namespace platform
