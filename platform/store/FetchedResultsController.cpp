#include "platform/store/FetchedResultsController.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

// The constructor is private, so create is the only way to build one. It registers the controller
// with its context straight away.
std::shared_ptr<FetchedResultsController> FetchedResultsController::create(std::shared_ptr<ManagedObjectContext> context, FetchRequest request)
{
    std::shared_ptr<FetchedResultsController> controller(new FetchedResultsController(context, std::move(request)));
    context->addObserver(controller);
    return controller;
}

FetchedResultsController::FetchedResultsController(std::shared_ptr<ManagedObjectContext> context, FetchRequest request)
    : m_context(std::move(context))
    , m_request(std::move(request))
{
}

Status FetchedResultsController::performFetch()
{
    // Changes made before the fetch (here or, once taken in, by other connections) are in
    // its result; announce them to everyone first so they do not come back to this list
    // as changes afterwards.
    if (auto merged = m_context->mergeChangesFromStore(); !merged)
        return merged.error();
    // Pending changes are processed before the new list exists. Their notifications therefore meet
    // the previous list, or are ignored before the first fetch because m_fetched is still false.
    m_context->processPendingChanges();
    FetchRequest request = m_request;
    // Cleared on a copy, so m_request keeps its limit while the live list holds every match.
    request.fetchLimit = 0;
    // A list shows a screenful at a time: rows arrive as faults that hold what sorting
    // needs, and load by the batch as they are read.
    request.returnsObjectsAsFaults = true;
    auto fetched = m_context->executeFetchRequest(request);
    if (!fetched)
        return fetched.error();

    m_entity = m_context->model().entity(request.entityName);
    m_followed.clear();
    m_followedPaths = request.predicate ? request.predicate->keyPathsThroughRelationships() : std::vector<std::string> {};
    for (const auto& path : m_followedPaths) {
        // Only the first component of a key path picks the relationship: "folder.name" follows
        // folder. Paths whose first component names no relationship are skipped, and repeats
        // collapse so each relationship is queried once.
        const auto* relationship = m_entity->relationship(path.substr(0, path.find('.')));
        if (relationship && std::find(m_followed.begin(), m_followed.end(), relationship) == m_followed.end())
            m_followed.push_back(relationship);
    }
    m_spec = {};
    for (const auto& descriptor : request.sortDescriptors) {
        // The code needs every sort descriptor key to name an attribute of the entity.
        m_spec.attributes.push_back(*m_entity->attributeIndex(descriptor.key));
        m_spec.orders.push_back(descriptor.order);
    }
    m_objects = std::move(*fetched);
    m_keys.clear();
    m_keys.reserve(m_objects.size());
    m_followedValues.clear();
    for (const auto& object : m_objects) {
        // Keys are recorded for the fetched order. rowOfKey depends on m_objects staying sorted by
        // these recorded keys under m_spec, and on every listed object having an entry in m_keys.
        m_keys.emplace(object.get(), detail::makeSortKey(*object, m_spec));
        if (!m_followedPaths.empty())
            m_followedValues.emplace(object.get(), followedValues(*object));
    }
    m_fetched = true;
    return success();
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(IndexPath path) const
{
    // There is only section 0. Any other section, or a row past the end, gives nullptr.
    if (path.section != 0 || path.row >= m_objects.size())
        return nullptr;
    return m_objects[path.row];
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(const ManagedObject& object) const
{
    const auto it = m_keys.find(&object);
    if (it == m_keys.end())
        return std::nullopt;
    return IndexPath { 0, rowOfKey(it->second) };
}

std::size_t FetchedResultsController::rowOfKey(const detail::SortKey& key) const
{
    // lower_bound returns the first row whose recorded key is not less than key. With ties, two
    // objects with equal sort values at rows 3 and 4 both map to row 3.
    const auto it = std::lower_bound(m_objects.begin(), m_objects.end(), key, [&](const auto& object, const detail::SortKey& wanted) {
        return detail::compareSortKeys(m_keys.at(object.get()), wanted, m_spec) < 0;
    });
    return static_cast<std::size_t>(it - m_objects.begin());
}

bool FetchedResultsController::matches(const ManagedObject& object) const
{
    // A deleted object never matches, even when the predicate would still hold for it.
    if (&object.entity() != m_entity || object.isDeleted())
        return false;
    return !m_request.predicate || m_request.predicate->evaluate(object);
}

std::vector<std::shared_ptr<ManagedObject>> FetchedResultsController::objectsOfChangedRelatives(const ChangeSet& changes) const
{
    std::vector<std::shared_ptr<ManagedObject>> objects;
    for (const RelationshipDescription* relationship : m_followed) {
        std::vector<std::int64_t> keys;
        // A changed object of the relationship's destination entity counts whether it was
        // inserted, updated or deleted. Its primary key is collected for this one relationship.
        for (const auto* list : { &changes.inserted, &changes.updated, &changes.deleted }) {
            for (const auto& object : *list) {
                if (&object->entity() == relationship->destination)
                    keys.push_back(object->primaryKey());
            }
        }
        if (keys.empty())
            continue;
        // One query per followed relationship that has changed destinations. A failed query is
        // logged and skips only that relationship for this round.
        auto referencing = m_context->objectsReferencing(*m_entity, *relationship, keys);
        if (!referencing) {
            logLine("Cannot find the " + m_entity->name() + " objects of changed " + relationship->destinationName + " objects: "
                + referencing.error().localizedDescription());
            continue;
        }
        // An object that refers through two followed relationships appears twice here. The
        // examined set in contextDidProcessChanges drops the repeat.
        objects.insert(objects.end(), referencing->begin(), referencing->end());
    }
    return objects;
}

std::vector<Value> FetchedResultsController::followedValues(const ManagedObject& object) const
{
    std::vector<Value> values;
    values.reserve(m_followedPaths.size());
    for (const auto& path : m_followedPaths)
        values.push_back(object.valueForKeyPath(path));
    return values;
}

void FetchedResultsController::contextDidProcessChanges(ManagedObjectContext&, const ChangeSet& changes)
{
    if (!m_fetched)
        return;

    struct Removed {
        std::shared_ptr<ManagedObject> object;
        std::size_t oldRow;
    };
    struct Kept {
        std::shared_ptr<ManagedObject> object;
        std::size_t oldRow;
        detail::SortKey newKey;
        bool keyChanged;
        const ManagedObject* leftStable { nullptr };
        const ManagedObject* rightStable { nullptr };
        std::size_t newRow { 0 };
    };
    std::vector<Removed> removed;
    std::vector<Kept> kept;
    std::vector<std::shared_ptr<ManagedObject>> added;

    // examined lets each object be handled once across the deleted, inserted, updated and
    // relatives lists. Deleted objects come first, so an object that is both deleted and updated
    // is only removed.
    std::unordered_set<const ManagedObject*> examined;
    for (const auto& object : changes.deleted) {
        examined.insert(object.get());
        if (const auto it = m_keys.find(object.get()); it != m_keys.end())
            removed.push_back({ object, rowOfKey(it->second) });
    }
    // The changed objects of this entity, and those whose related object changed.
    const auto relatives = objectsOfChangedRelatives(changes);
    for (const auto* list : { &changes.inserted, &changes.updated, &relatives }) {
        for (const auto& object : *list) {
            if (&object->entity() != m_entity || !examined.insert(object.get()).second)
                continue;
            const auto it = m_keys.find(object.get());
            const bool matching = matches(*object);
            // A relative that stays listed and still matches is skipped when what it reads through
            // its relationships is unchanged. A relative that was not listed, or no longer
            // matches, falls through to be added or removed.
            if (list == &relatives && it != m_keys.end() && matching) {
                // Still listed: an update only if what it reads through the relationship changed.
                auto values = followedValues(*object);
                auto& known = m_followedValues[object.get()];
                if (values == known)
                    continue;
                known = std::move(values);
            }
            if (it != m_keys.end() && matching) {
                detail::SortKey key = detail::makeSortKey(*object, m_spec);
                const bool keyChanged = !(key == it->second);
                // oldRow is found from the recorded key before any row moves, so it is the row the
                // delegate last saw.
                kept.push_back({ object, rowOfKey(it->second), std::move(key), keyChanged });
            } else if (it != m_keys.end()) {
                removed.push_back({ object, rowOfKey(it->second) });
            } else if (matching) {
                added.push_back(object);
            }
        }
    }
    if (removed.empty() && kept.empty() && added.empty())
        return;

    // Objects that leave their old row: the removed ones and those whose sort values
    // changed. Every other listed object keeps its relative order.
    std::unordered_set<const ManagedObject*> leaving;
    for (const auto& entry : removed)
        leaving.insert(entry.object.get());
    for (const auto& entry : kept) {
        if (entry.keyChanged)
            leaving.insert(entry.object.get());
    }
    // A changed object that ends up between the same two steady neighbours it had before
    // can be reported as an update in place instead of a move.
    for (auto& entry : kept) {
        if (!entry.keyChanged)
            continue;
        // The `row-- > 0` loop walks from oldRow - 1 down to 0 without unsigned wraparound. At
        // either end of the list, the stable neighbour stays null.
        for (std::size_t row = entry.oldRow; row-- > 0;) {
            if (!leaving.contains(m_objects[row].get())) {
                entry.leftStable = m_objects[row].get();
                break;
            }
        }
        for (std::size_t row = entry.oldRow + 1; row < m_objects.size(); ++row) {
            if (!leaving.contains(m_objects[row].get())) {
                entry.rightStable = m_objects[row].get();
                break;
            }
        }
    }

    // Take the leaving rows out.
    if (leaving.size() > 16) {
        std::erase_if(m_objects, [&](const auto& object) { return leaving.contains(object.get()); });
    } else {
        std::vector<std::size_t> rows;
        for (const auto& entry : removed)
            rows.push_back(entry.oldRow);
        for (const auto& entry : kept) {
            if (entry.keyChanged)
                rows.push_back(entry.oldRow);
        }
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (const std::size_t row : rows)
            m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(row));
    }
    // Kept objects keep their m_keys entries here; those entries are replaced just below.
    for (const auto& entry : removed) {
        m_keys.erase(entry.object.get());
        m_followedValues.erase(entry.object.get());
    }
    if (!m_followedPaths.empty()) {
        for (const auto& entry : kept)
            m_followedValues[entry.object.get()] = followedValues(*entry.object);
        for (const auto& object : added)
            m_followedValues[object.get()] = followedValues(*object);
    }

    // Put the entering objects in, in key order, each at its binary-searched row.
    std::vector<std::pair<detail::SortKey, std::shared_ptr<ManagedObject>>> entering;
    std::unordered_set<const ManagedObject*> enteringSet;
    for (auto& entry : kept) {
        // Every kept object gets its new key, including those whose key did not change, so m_keys
        // matches each object's row before the searches below.
        m_keys[entry.object.get()] = entry.newKey;
        if (entry.keyChanged) {
            entering.emplace_back(entry.newKey, entry.object);
            enteringSet.insert(entry.object.get());
        }
    }
    for (const auto& object : added) {
        auto key = detail::makeSortKey(*object, m_spec);
        m_keys[object.get()] = key;
        entering.emplace_back(std::move(key), object);
        enteringSet.insert(object.get());
    }
    std::sort(entering.begin(), entering.end(), [&](const auto& a, const auto& b) { return detail::compareSortKeys(a.first, b.first, m_spec) < 0; });
    for (auto& [key, object] : entering) {
        const std::size_t row = rowOfKey(key);
        // Each insert lands at the first row whose recorded key is not less than its own, which
        // keeps m_objects sorted by m_keys for the next search.
        m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(row), object);
    }

    for (auto& entry : kept)
        entry.newRow = rowOfKey(entry.newKey);

    // The list and keys are already updated, so with no delegate only the reports are skipped.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // The delegate may drop its last reference to this list while being told.
    const auto self = shared_from_this();
    using Type = FetchedResultsChangeType;
    auto path = [](std::size_t row) { return std::optional<IndexPath>(IndexPath { 0, row }); };

    // Reports go in this order: deletes by ascending old row, then inserts by ascending final row,
    // then updates and moves by ascending new row.
    std::sort(removed.begin(), removed.end(), [](const auto& a, const auto& b) { return a.oldRow < b.oldRow; });
    std::vector<std::pair<std::size_t, std::shared_ptr<ManagedObject>>> inserted;
    for (const auto& object : added)
        inserted.emplace_back(rowOfKey(m_keys.at(object.get())), object);
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.newRow < b.newRow; });

    delegate->controllerWillChangeContent(*this);
    for (const auto& entry : removed)
        delegate->didChangeObject(*this, entry.object, path(entry.oldRow), Type::Delete, std::nullopt);
    for (const auto& [row, object] : inserted)
        delegate->didChangeObject(*this, object, std::nullopt, Type::Insert, path(row));
    for (const auto& entry : kept) {
        // An object whose key did not change is always an Update, though oldRow and newRow can
        // differ when other rows shifted around it.
        bool inPlace = !entry.keyChanged;
        if (entry.keyChanged) {
            const ManagedObject* left = entry.newRow > 0 ? m_objects[entry.newRow - 1].get() : nullptr;
            const ManagedObject* right = entry.newRow + 1 < m_objects.size() ? m_objects[entry.newRow + 1].get() : nullptr;
            // A changed object that ends up between the same steady neighbours is an Update: in A,
            // B, C, if B's key changes but B still lands between A and C, it is reported as an
            // Update from row 1 to row 1.
            inPlace = left == entry.leftStable && right == entry.rightStable && !enteringSet.contains(left) && !enteringSet.contains(right);
        }
        delegate->didChangeObject(*this, entry.object, path(entry.oldRow), inPlace ? Type::Update : Type::Move, path(entry.newRow));
    }
    delegate->controllerDidChangeContent(*this);
}

} // namespace platform
