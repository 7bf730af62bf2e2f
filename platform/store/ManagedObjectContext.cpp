/*
 * Keeps one in-memory object per stored row and tracks local changes until save writes them in one
 * transaction. Inserts, edits and deletes put objects in the inserted, updated, reordered and
 * deleted sets, which save writes. They also go in pending sets, which processPendingChanges,
 * posted once per run-loop turn, hands to observers as one ChangeSet. Relationships are primary
 * keys: to-one keys live on the object, and to-many lists are read on demand from the child table
 * and corrected by what memory holds. Before a fetch or a save, and whenever watchStore sees the
 * file change, mergeChangesFromStore rereads every table if another connection has committed, and
 * faults load in batches in fetch order.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/foundation/FileChangeMonitor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/detail/QuotedIdentifier.h"
#include "platform/store/detail/SortKey.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {

Error contextError(long code, const std::string& message)
{
    return Error(kStoreErrorDomain, code, message);
}

// Returned when a Deny delete rule finds a related object outside the delete.
constexpr long kDenyErrorCode = 1550;
// Returned for arguments that do not fit the model or this context.
constexpr long kInvalidRequestCode = 134300;

} // namespace

// Built only here, so the context is always owned by a shared_ptr; scheduleProcessing and
// watchStore capture weak_from_this, which needs that owner.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(std::shared_ptr<PersistentStore> store)
{
    return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(std::move(store)));
}

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStore> store)
    : m_store(std::move(store))
{
    // An empty context has nothing to bring up to date; what others commit from now on
    // is taken in at the next look.
    if (auto version = m_store->dataVersion())
        m_dataVersion = *version;
}

// The timer and the file monitor are stopped first, so no more looks are started. Inserted objects
// are also registered, so some are detached twice, which only repeats the same two assignments.
ManagedObjectContext::~ManagedObjectContext()
{
    m_watchTimer.invalidate();
    m_watchMonitor.reset();
    // Objects may outlive the context in someone's hands; they must not reach back.
    for (auto& [entity, objects] : m_objects) {
        for (auto& [key, object] : objects)
            detach(*object);
    }
    for (const auto& object : m_insertedObjects)
        detach(*object);
    for (const auto& object : m_detachAfterProcessing)
        detach(*object);
}

// Holding the model keeps m_entity valid for an object that outlives its context and store.
void ManagedObjectContext::detach(ManagedObject& object) const
{
    object.m_context = nullptr;
    object.m_detachedModel = m_store->sharedModel();
}

// Any object already registered under the same key is replaced.
void ManagedObjectContext::registerObject(const std::shared_ptr<ManagedObject>& object)
{
    object->m_context = this;
    m_objects[&object->entity()][object->m_primaryKey] = object;
}

// Looks only in memory and returns deleted objects too; callers that must not see them check
// m_deleted.
std::shared_ptr<ManagedObject> ManagedObjectContext::registeredObject(const EntityDescription& entity, std::int64_t primaryKey) const
{
    const auto table = m_objects.find(&entity);
    if (table == m_objects.end())
        return nullptr;
    const auto it = table->second.find(primaryKey);
    return it == table->second.end() ? nullptr : it->second;
}

// Read errors, missing rows and locally deleted objects all come back as none.
std::shared_ptr<ManagedObject> ManagedObjectContext::resolve(const EntityDescription& entity, std::int64_t primaryKey)
{
    auto object = existingObject(entity, primaryKey);
    return object ? *object : nullptr;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::makeObject(const EntityDescription& entity) const
{
    return entity.makeObject();
}

// Returns none for an unknown entity name. The object gets a temporary key from m_nextTemporaryKey
// and is listed in m_insertedObjects for save and in m_pendingInserted for the next observer
// batch.
std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName)
{
    const EntityDescription* entity = model().entity(entityName);
    if (!entity)
        return nullptr;
    auto object = makeObject(*entity);
    object->setDefaultValues();
    // The row's real key comes from SQLite when it is saved.
    object->m_primaryKey = m_nextTemporaryKey++;
    object->m_inserted = true;
    // A new object has no stored children: its to-many lists start loaded and empty.
    object->m_toMany.resize(entity->toManyCount());
    for (auto& list : object->m_toMany)
        list.emplace();
    registerObject(object);
    m_insertedObjects.insert(object);
    m_pendingInserted.insert(object);
    scheduleProcessing();
    return object;
}

// Inserted objects stay only in the inserted set, since save inserts their whole row. An object
// already pending as an insert is not reported again as an update in the same batch.
void ManagedObjectContext::objectDidChange(ManagedObject& object)
{
    if (object.m_deleted)
        return;
    auto shared = object.shared_from_this();
    if (!object.m_inserted) {
        object.m_updated = true;
        m_updatedObjects.insert(shared);
    }
    if (!m_pendingInserted.contains(shared))
        m_pendingUpdated.insert(shared);
    scheduleProcessing();
}

// Records a position change for save only when no other set writes the object. It schedules no
// processing, so a move on its own shows no change to observers.
void ManagedObjectContext::orderDidChange(ManagedObject& object)
{
    if (object.m_deleted || object.m_inserted || object.m_updated)
        return;
    m_reorderedObjects.insert(object.shared_from_this());
}

// The mask bit makes save write the key and keeps a merge from overwriting it.
void ManagedObjectContext::setToOneKey(ManagedObject& object, std::size_t slot, std::int64_t key)
{
    object.m_toOne[slot] = key;
    object.m_changed.toOne.set(slot);
}

// Posts at most one processing per batch. The flag is cleared before processing, so changes made
// by observers schedule the next batch. The weak pointer makes a post that runs after the context
// is gone do nothing.
void ManagedObjectContext::scheduleProcessing()
{
    if (m_processingScheduled)
        return;
    m_processingScheduled = true;
    RunLoop::main().post([weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) {
            self->m_processingScheduled = false;
            self->processPendingChanges();
        }
    });
}

bool ManagedObjectContext::isDirty(const ManagedObject& object) const
{
    return object.m_inserted || object.m_updated || object.m_deleted;
}

// Reordered objects count, because a position change on its own must still be saved.
bool ManagedObjectContext::hasChanges() const
{
    return !m_insertedObjects.empty() || !m_updatedObjects.empty() || !m_deletedObjects.empty() || !m_reorderedObjects.empty();
}

void ManagedObjectContext::addObserver(std::weak_ptr<ContextObserver> observer)
{
    m_observers.push_back(std::move(observer));
}

void ManagedObjectContext::processPendingChanges()
{
    // Objects waiting to be detached are released even when there is nothing to report, such as a
    // vanished object whose insertion was never announced.
    if (m_pendingInserted.empty() && m_pendingUpdated.empty() && m_pendingDeleted.empty()) {
        for (const auto& object : std::exchange(m_detachAfterProcessing, {}))
            detach(*object);
        return;
    }
    ChangeSet changes;
    changes.inserted.assign(m_pendingInserted.begin(), m_pendingInserted.end());
    changes.updated.assign(m_pendingUpdated.begin(), m_pendingUpdated.end());
    changes.deleted.assign(m_pendingDeleted.begin(), m_pendingDeleted.end());
    // The pending sets are cleared before any observer runs, so anything an observer changes lands
    // in a new batch.
    m_pendingInserted.clear();
    m_pendingUpdated.clear();
    m_pendingDeleted.clear();

    std::erase_if(m_observers, [](const auto& observer) { return observer.expired(); });
    // Observers may change objects while being told; those changes form the next batch.
    const auto letGo = std::exchange(m_detachAfterProcessing, {});
    // Observers are called from a copy, so one added during a callback does not disturb the loop.
    const auto observers = m_observers;
    for (const auto& weakObserver : observers) {
        if (auto observer = weakObserver.lock())
            observer->contextDidProcessChanges(*this, changes);
    }
    // Vanished objects are detached only after observers have seen them, so they can still reach
    // the context while being told.
    for (const auto& object : letGo)
        detach(*object);
}

Status ManagedObjectContext::save()
{
    // Pending changes are announced first, so observers see every change before it is written.
    processPendingChanges();
    if (!hasChanges())
        return success();

    if (auto status = m_store->beginTransaction(); !status)
        return status;
    // Under the write lock nobody else can commit: what is merged now is the state the
    // changes are written over.
    std::map<std::pair<const EntityDescription*, std::int64_t>, std::int64_t> assignedKeys;
    auto write = [&]() -> Status {
        if (auto merged = mergeChangesFromStore(); !merged)
            return merged;
        return writeChanges(assignedKeys);
    };
    // On failure nothing is cleared: objects keep their flags and masks, so a later save tries the
    // same writes again.
    if (auto status = write(); !status) {
        m_store->rollback();
        return status;
    }
    if (auto status = m_store->commit(); !status) {
        m_store->rollback();
        return status;
    }

    // Keys are adopted before the sets are cleared, because adoptAssignedKeys walks the inserted,
    // updated and reordered sets to rewrite references.
    adoptAssignedKeys(assignedKeys);
    for (const auto& object : m_insertedObjects) {
        object->m_inserted = false;
        object->m_changed.clear();
    }
    for (const auto& object : m_updatedObjects) {
        object->m_updated = false;
        object->m_changed.clear();
    }
    for (const auto& object : m_reorderedObjects)
        object->m_changed.clear();
    // Saved deletions leave the registry and are detached, so managedObjectContext() reads none
    // for them.
    for (const auto& object : m_deletedObjects) {
        m_objects[&object->entity()].erase(object->m_primaryKey);
        detach(*object);
    }
    m_insertedObjects.clear();
    m_updatedObjects.clear();
    m_reorderedObjects.clear();
    m_deletedObjects.clear();
    return success();
}

// Writes in a fixed order: inserts, then references between objects inserted in this save, then
// updates, position-only changes and deletes. The first failure stops the writes and is returned,
// and save rolls back. m_saveStepHook sees a running count of rows written, which leaves out the
// reference patches.
Status ManagedObjectContext::writeChanges(std::map<std::pair<const EntityDescription*, std::int64_t>, std::int64_t>& assignedKeys)
{
    std::size_t rowsWritten = 0;
    auto written = [&] {
        ++rowsWritten;
        if (m_saveStepHook)
            m_saveStepHook(rowsWritten);
    };
    // A reference to an object inserted later in this save is written once that object
    // has its key.
    std::vector<std::pair<std::shared_ptr<ManagedObject>, std::size_t>> laterReferences;
    // Permanent keys pass through. A temporary key maps to the row ID its object got in this save,
    // or to 0 if that object has not been inserted yet.
    const PersistentStore::KeyResolver resolveKey = [&](const EntityDescription& destination, std::int64_t key) -> std::int64_t {
        if (!isTemporaryKey(key))
            return key;
        const auto it = assignedKeys.find({ &destination, key });
        return it == assignedKeys.end() ? 0 : it->second;
    };

    // In the order of their temporary keys, so the keys SQLite gives keep that order.
    std::vector<std::shared_ptr<ManagedObject>> inserted(m_insertedObjects.begin(), m_insertedObjects.end());
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a->m_primaryKey < b->m_primaryKey; });
    for (const auto& object : inserted) {
        for (const auto& relationship : object->entity().relationships()) {
            if (relationship.isToMany())
                continue;
            const std::int64_t key = object->m_toOne[relationship.slot];
            // If A (temporary key t1) points at B (t2), A is inserted first with 0 in that column
            // and recorded here; once B has its row ID, the column is rewritten below.
            if (key && !resolveKey(*relationship.destination, key))
                laterReferences.emplace_back(object, relationship.slot);
        }
        auto rowID = m_store->insertRow(*object, resolveKey);
        if (!rowID)
            return rowID.error();
        assignedKeys[{ &object->entity(), object->m_primaryKey }] = *rowID;
        written();
    }
    for (const auto& [object, slot] : laterReferences) {
        // A mask with only that slot set, so the patch writes that one column.
        ColumnMask mask(object->entity());
        mask.toOne.set(slot);
        if (auto updated = m_store->updateRow(*object, mask, resolveKey); !updated)
            return updated.error();
    }
    for (const auto& object : m_updatedObjects) {
        if (auto updated = m_store->updateRow(*object, object->m_changed, resolveKey); !updated)
            return updated.error();
        written();
    }
    for (const auto& object : m_reorderedObjects) {
        // Skips objects that another set writes or deletes; the masks of updated objects already
        // include their position columns.
        if (object->m_inserted || object->m_updated || object->m_deleted)
            continue;
        if (auto updated = m_store->updateRow(*object, object->m_changed, resolveKey); !updated)
            return updated.error();
        written();
    }
    for (const auto& object : m_deletedObjects) {
        if (auto status = m_store->deleteRow(*object); !status)
            return status;
        written();
    }
    return success();
}

// Moves each inserted object from its temporary key to its permanent key in the registry, then
// rewrites every reference held by changed objects. permanent() leaves permanent keys, and
// temporary keys with no assignment, as they are.
void ManagedObjectContext::adoptAssignedKeys(const std::map<std::pair<const EntityDescription*, std::int64_t>, std::int64_t>& assignedKeys)
{
    if (assignedKeys.empty())
        return;
    auto permanent = [&](const EntityDescription& entity, std::int64_t key) {
        if (!isTemporaryKey(key))
            return key;
        const auto it = assignedKeys.find({ &entity, key });
        return it == assignedKeys.end() ? key : it->second;
    };
    for (const auto& object : m_insertedObjects) {
        auto& registered = m_objects[&object->entity()];
        registered.erase(object->m_primaryKey);
        object->m_primaryKey = permanent(object->entity(), object->m_primaryKey);
        registered[object->m_primaryKey] = object;
    }
    // References to the new objects. Only changed objects hold any: making a reference
    // to an object, or adding it to a list, changes both ends.
    for (const ObjectSet* set : { &m_insertedObjects, &m_updatedObjects, &m_reorderedObjects }) {
        for (const auto& object : *set) {
            for (const auto& relationship : object->entity().relationships()) {
                if (!relationship.isToMany()) {
                    auto& target = object->m_toOne[relationship.slot];
                    target = permanent(*relationship.destination, target);
                } else if (auto& list = object->toManyList(relationship.slot)) {
                    for (auto& member : *list)
                        member = permanent(*relationship.destination, member);
                }
            }
        }
    }
    // The cache of next positions is keyed by parent, and a parent inserted in this save changes
    // key.
    std::map<std::pair<const RelationshipDescription*, std::int64_t>, std::int64_t> nextOrderKeys;
    for (const auto& [parent, next] : m_nextOrderKeys)
        nextOrderKeys[{ parent.first, permanent(*parent.first->destination, parent.second) }] = next;
    m_nextOrderKeys = std::move(nextOrderKeys);
}

// Rereads only when the file's data version differs from the one last taken in. When a transaction
// is already open the reread runs inside it. Otherwise it opens and commits its own, and a COMMIT
// failure is reported only if the reread succeeded. The version is recorded only on success, so a
// failed merge is tried again next time.
Status ManagedObjectContext::mergeChangesFromStore()
{
    auto version = m_store->dataVersion();
    if (!version)
        return version.error();
    if (m_dataVersion == *version)
        return success();
    // The tables are read in one transaction, so they agree with each other. A commit
    // made after the version was read is taken in now or at the next look.
    const bool ownTransaction = !m_store->database().inTransaction();
    if (ownTransaction) {
        if (auto status = m_store->database().execute("BEGIN"); !status)
            return status;
    }
    auto status = rereadStore();
    if (ownTransaction) {
        if (auto ended = m_store->database().execute("COMMIT"); !ended) {
            m_store->rollback();
            if (status)
                status = ended;
        }
    }
    if (!status)
        return status;
    m_dataVersion = *version;
    return success();
}

// Returns whether values changed and whether relationships or positions changed. Columns with a
// local change bit keep the local value. A fault has an empty m_values, so only its held values
// are compared. A position change alone sets only the second flag: no update is announced for it,
// but rereadStore still resets the to-many lists.
std::pair<bool, bool> ManagedObjectContext::mergeRow(const ManagedObject& row, ManagedObject& object)
{
    bool changed = false;
    bool relationshipsChanged = false;
    // A fault's unread attributes read the file's values when they are first read. It has
    // no changes of its own: a change loads it.
    if (object.m_fault) {
        for (auto& [i, value] : object.m_faultValues) {
            if (value != row.m_values[i]) {
                value = row.m_values[i];
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < object.m_values.size(); ++i) {
        if (object.m_changed.attributes[i] || object.m_values[i] == row.m_values[i])
            continue;
        object.m_values[i] = row.m_values[i];
        changed = true;
    }
    for (std::size_t slot = 0; slot < object.m_toOne.size(); ++slot) {
        if (!object.m_changed.toOne[slot] && object.m_toOne[slot] != row.m_toOne[slot]) {
            object.m_toOne[slot] = row.m_toOne[slot];
            changed = true;
            relationshipsChanged = true;
        }
        if (!object.m_changed.orderKeys[slot] && object.m_orderKeys[slot] != row.m_orderKeys[slot]) {
            object.m_orderKeys[slot] = row.m_orderKeys[slot];
            relationshipsChanged = true;
        }
    }
    return { changed, relationshipsChanged };
}

// Scans every table of the model, reading each row into a scratch object first, so it can be
// compared with the registered one.
Status ManagedObjectContext::rereadStore()
{
    bool anyChange = false;
    std::unordered_map<const EntityDescription*, std::unordered_set<std::int64_t>> storedKeys;
    std::vector<std::shared_ptr<ManagedObject>> vanished;
    auto announceUpdate = [&](const std::shared_ptr<ManagedObject>& object) {
        if (!m_pendingInserted.contains(object))
            m_pendingUpdated.insert(object);
    };

    for (const auto& entityPointer : model().entities()) {
        const EntityDescription& entity = *entityPointer;
        auto statement = m_store->database().cachedStatement("SELECT " + m_store->selectColumns(entity) + " FROM " + detail::quotedIdentifier(entity.name()) + " AS t");
        if (!statement)
            return statement.error();
        auto& registered = m_objects[&entity];
        auto& keys = storedKeys[&entity];
        ManagedObject row(entity);
        while (true) {
            auto step = (*statement)->step();
            if (!step)
                return step.error();
            if (*step == StepResult::Done)
                break;
            m_store->readRow(**statement, row);
            keys.insert(row.m_primaryKey);
            const auto it = registered.find(row.m_primaryKey);
            if (it == registered.end()) {
                // New here: a row another connection inserted, or one never loaded. Lists
                // it matches take it in as an insert.
                auto object = makeObject(entity);
                m_store->readRow(**statement, *object);
                // Registered directly as a complete object, not a fault. It joins no set that save
                // writes, only the next insert announcement.
                object->m_context = this;
                registered.emplace(object->m_primaryKey, object);
                m_pendingInserted.insert(object);
                anyChange = true;
                continue;
            }
            const auto& object = it->second;
            if (object->m_deleted)
                continue; // deleted here: the delete goes ahead
            const auto [changed, relationshipsChanged] = mergeRow(row, *object);
            if (changed)
                announceUpdate(object);
            anyChange = anyChange || changed || relationshipsChanged;
        }
        (*statement)->reset();
        // Registered objects with a permanent key that the scan did not return have lost their
        // row. Objects inserted here still have temporary keys and are kept.
        for (const auto& [key, object] : registered) {
            if (!isTemporaryKey(key) && !keys.contains(key))
                vanished.push_back(object);
        }
    }

    // Rows another connection deleted: their objects go, even with changes made here.
    for (const auto& object : vanished) {
        // Deferred until every table is scanned, because forgetVanished erases from the registry
        // walked above.
        forgetVanished(object);
        anyChange = true;
    }
    if (!anyChange)
        return success();

    // The other connection cleared its references to the rows it deleted; references
    // made here meanwhile are cleared too, and delete rules that cascade are applied.
    std::vector<std::shared_ptr<ManagedObject>> cascading;
    for (const auto& [entity, objects] : m_objects) {
        for (const auto& [key, object] : objects) {
            if (object->m_deleted)
                continue;
            for (const auto& relationship : entity->relationships()) {
                if (relationship.isToMany())
                    continue;
                const std::int64_t target = object->m_toOne[relationship.slot];
                // Temporary keys point at unsaved local objects, which still exist; only a
                // permanent key missing from the scan is cleared.
                if (!target || isTemporaryKey(target) || storedKeys[relationship.destination].contains(target))
                    continue;
                object->m_toOne[relationship.slot] = 0;
                announceUpdate(object);
                // When the cleared end cascades deletes to this side, the object follows its
                // deleted target. An object can be listed twice, and the second deleteObject
                // returns at once.
                if (relationship.inverse && relationship.inverse->deleteRule == DeleteRule::Cascade)
                    cascading.push_back(object);
            }
        }
    }
    // Lists of related objects are read again when next asked for.
    for (const auto& [entity, objects] : m_objects) {
        for (const auto& [key, object] : objects) {
            for (auto& list : object->m_toMany) {
                // Inserted objects keep their lists, since their children exist only in memory.
                if (!object->m_inserted)
                    list.reset();
            }
        }
    }
    // The cached next positions came from stored rows that may have changed.
    m_nextOrderKeys.clear();
    for (const auto& object : cascading) {
        if (auto status = deleteObject(object); !status)
            return status;
    }
    scheduleProcessing();
    return success();
}

// Makes an object whose row is gone read as deleted; it is detached only after the next observer
// batch.
void ManagedObjectContext::forgetVanished(const std::shared_ptr<ManagedObject>& object)
{
    m_objects[&object->entity()].erase(object->m_primaryKey);
    m_detachAfterProcessing.push_back(object);
    // A fault settles empty: its held values remain, and every other attribute reads as none.
    if (object->m_fault)
        object->settleFault({});
    if (object->m_deleted) {
        m_deletedObjects.erase(object); // deleted here too; nothing left to write
        return;
    }
    object->m_deleted = true;
    object->m_updated = false;
    object->m_changed.clear();
    m_updatedObjects.erase(object);
    m_reorderedObjects.erase(object);
    m_pendingUpdated.erase(object);
    // An object that appeared and vanished before any batch announced it is never reported at all.
    if (!m_pendingInserted.erase(object))
        m_pendingDeleted.insert(object);
}

// Only the registered instance for the key is loaded. An object that was replaced in the registry
// or removed from it is left to ManagedObject::fulfillFault, which settles it empty.
void ManagedObjectContext::fulfillFault(ManagedObject& object)
{
    const EntityDescription& entity = object.entity();
    auto& registered = m_objects[&entity];
    const auto own = registered.find(object.m_primaryKey);
    if (own == registered.end() || own->second.get() != &object)
        return; // no longer this context's: nothing to load
    std::vector<std::shared_ptr<ManagedObject>> batch { own->second };
    // The faults fetched after it come along, so reading a list in order costs one query
    // per batch rather than one per row. Loaded entries are passed over, a few at most.
    const auto& order = m_faults[&entity];
    const std::size_t slot = object.m_faultSlot;
    if (slot < order.size() && order[slot] == object.m_primaryKey) {
        // Up to kFaultBatch - 1 followers are taken from the next 4 × kFaultBatch entries. Entries
        // already loaded or gone are skipped, and the scan stops there even if it finds fewer. The
        // slot check guards against a list that recordNewFaults has compacted since.
        const std::size_t end = std::min(order.size(), slot + 1 + 4 * kFaultBatch);
        for (std::size_t i = slot + 1; i < end && batch.size() < kFaultBatch; ++i) {
            const auto it = registered.find(order[i]);
            if (it != registered.end() && it->second->isFault())
                batch.push_back(it->second);
        }
    }
    // A failed load is only logged. The object is still a fault, and ManagedObject::fulfillFault
    // then settles it empty.
    if (auto status = loadFaults(entity, batch); !status)
        logLine("Cannot read the " + entity.name() + " row of key " + std::to_string(object.m_primaryKey) + ": " + status.error().localizedDescription());
}

Status ManagedObjectContext::loadFaults(const EntityDescription& entity, const std::vector<std::shared_ptr<ManagedObject>>& batch)
{
    // One placeholder per object: a batch of three gives "IN (?, ?, ?)".
    std::string sql = "SELECT " + m_store->selectColumns(entity) + " FROM " + detail::quotedIdentifier(entity.name()) + " AS t WHERE t.Z_PK IN (";
    for (std::size_t i = 0; i < batch.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    // A full batch and a single row are the usual shapes; others are prepared once.
    const bool usual = batch.size() == 1 || batch.size() == kFaultBatch;
    std::optional<Statement> own;
    Statement* statement = nullptr;
    if (usual) {
        auto cached = m_store->database().cachedStatement(sql);
        if (!cached)
            return cached.error();
        statement = *cached;
    } else {
        auto prepared = m_store->database().prepare(sql);
        if (!prepared)
            return prepared.error();
        // A one-off statement lives in own and is released when this call returns.
        own.emplace(std::move(*prepared));
        statement = &*own;
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
        statement->bindInteger(static_cast<int>(i) + 1, batch[i]->m_primaryKey);

    std::unordered_map<std::int64_t, ManagedObject*> waiting;
    for (const auto& object : batch)
        waiting.emplace(object->m_primaryKey, object.get());
    ManagedObject row(entity);
    while (true) {
        auto step = statement->step();
        if (!step) {
            // Reset, so a cached statement is ready for its next use.
            statement->reset();
            return step.error();
        }
        if (*step == StepResult::Done)
            break;
        m_store->readRow(*statement, row);
        const auto it = waiting.find(row.m_primaryKey);
        if (it == waiting.end())
            continue;
        // Relationships stay as this context last took them in.
        it->second->settleFault(std::move(row.m_values));
        // Each key is answered once; whatever stays in waiting had no row.
        waiting.erase(it);
    }
    statement->reset();
    // Rows that are not there any more: another connection deleted them.
    bool anyGone = false;
    for (const auto& object : batch) {
        if (waiting.contains(object->m_primaryKey)) {
            forgetVanished(object);
            anyGone = true;
        }
    }
    // Vanished objects become pending deletes, which need a processing pass to reach observers.
    if (anyGone)
        scheduleProcessing();
    return success();
}

// Each call replaces the monitor and the timer. Every look runs a merge, logs a failure, and does
// nothing once the context is gone. The -wal file is watched too, since commits in SQLite's
// write-ahead mode go there first.
void ManagedObjectContext::watchStore(RunLoop& loop, Clock::Duration interval)
{
    auto look = [weakSelf = weak_from_this()] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto merged = self->mergeChangesFromStore(); !merged)
            logLine("Cannot take in the changes of other connections: " + merged.error().localizedDescription());
    };
    // The file's changes are heard as they happen; the timer is only a backstop then (a
    // file system without inotify, a missed event), so an idle process stays asleep.
    const auto& file = m_store->path();
    const std::string name = file.filename().string();
    m_watchMonitor.reset();
    if (auto monitor = FileChangeMonitor::watch(file.parent_path(), { name, name + "-wal" }, look)) {
        m_watchMonitor = std::move(*monitor);
        // With the monitor running, the given interval is raised to at least
        // kWatchBackstopInterval.
        interval = std::max<Clock::Duration>(interval, kWatchBackstopInterval);
    } else {
        logLine(monitor.error().localizedDescription() + "; the store is looked at every so often instead");
    }
    m_watchTimer = Timer(loop, interval, Timer::Repeats::Yes, look);
}

Result<std::shared_ptr<ManagedObject>> ManagedObjectContext::existingObject(const EntityDescription& entity, std::int64_t primaryKey)
{
    // A registered object wins, and a locally deleted one reads as none even if its row is still
    // stored.
    if (auto object = registeredObject(entity, primaryKey))
        return object->m_deleted ? nullptr : object;
    const std::string sql = "SELECT " + m_store->selectColumns(entity) + " FROM " + detail::quotedIdentifier(entity.name()) + " AS t WHERE t.Z_PK = ?";
    auto statement = m_store->database().cachedStatement(sql);
    if (!statement)
        return statement.error();
    Statement& s = **statement;
    s.bindInteger(1, primaryKey);
    auto row = s.step();
    if (!row)
        return row.error();
    if (*row == StepResult::Done)
        return std::shared_ptr<ManagedObject>();
    auto object = makeObject(entity);
    m_store->readRow(s, *object);
    s.reset();
    // The row is read in full, so the object is not a fault.
    registerObject(object);
    return object;
}

// Answers from three sources: registered clean objects, newly read rows, and the entity's dirty
// objects judged in memory. Objects read for the first time are registered, so later fetches
// return the same instances.
Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request)
{
    const EntityDescription* entity = model().entity(request.entityName);
    if (!entity)
        return contextError(kInvalidRequestCode, "no entity named \"" + request.entityName + "\"");
    if (request.predicate) {
        if (auto status = request.predicate->validate(*entity); !status)
            return status.error();
    }
    // A fetch answers with what the file holds now, other connections' commits included.
    if (auto merged = mergeChangesFromStore(); !merged)
        return merged.error();
    detail::SortSpec spec;
    for (const auto& descriptor : request.sortDescriptors) {
        const auto index = entity->attributeIndex(descriptor.key);
        if (!index)
            return contextError(kInvalidRequestCode, entity->name() + " has no attribute \"" + descriptor.key + "\" to sort by");
        spec.attributes.push_back(*index);
        spec.orders.push_back(descriptor.order);
    }

    // Unsaved objects are judged in memory; their rows in the file are skipped.
    std::vector<std::shared_ptr<ManagedObject>> dirty;
    std::size_t skippedRows = 0;
    // Each stored dirty row is counted in skippedRows, deleted ones included, because the row loop
    // below drops it. An updated object that no longer matches the predicate is left out, even if
    // its stored row matches.
    for (const ObjectSet* set : { &m_insertedObjects, &m_updatedObjects, &m_deletedObjects }) {
        for (const auto& object : *set) {
            if (&object->entity() != entity)
                continue;
            if (!object->m_inserted)
                ++skippedRows;
            if (!object->m_deleted && (!request.predicate || request.predicate->evaluate(*object)))
                dirty.push_back(object);
        }
    }

    const bool faults = request.returnsObjectsAsFaults;
    std::string sql = "SELECT " + (faults ? m_store->faultColumns(*entity, spec.attributes) : m_store->selectColumns(*entity)) + " FROM "
        + detail::quotedIdentifier(entity->name()) + " AS t";
    std::vector<Value> parameters;
    if (request.predicate) {
        sql += " WHERE ";
        request.predicate->appendSql(*entity, sql, parameters);
    }
    // Without a limit every matching row is read anyway, and sorting the objects here
    // (in the order ORDER BY gives, see compareObjects) costs less than SQLite's sorter,
    // which carries whole rows. Key order alone is what a table scan gives for free.
    const bool sortHere = !request.fetchLimit && !spec.attributes.empty();
    sql += " ORDER BY ";
    // With a limit, SQLite must sort by the whole spec, or the LIMIT would keep the wrong rows.
    if (!sortHere) {
        for (std::size_t i = 0; i < spec.attributes.size(); ++i)
            sql += "t." + detail::quotedIdentifier(entity->attributes()[spec.attributes[i]].name) + (spec.orders[i] == SortOrder::Ascending ? " ASC, " : " DESC, ");
    }
    // Z_PK breaks ties, so rows with equal sort values come out in key order.
    sql += "t.Z_PK ASC";
    // The limit is widened by the rows that will be dropped. A limit of 10 with 2 updated objects
    // of the entity reads 12 rows, so 10 remain after the skip.
    if (request.fetchLimit)
        sql += " LIMIT " + std::to_string(request.fetchLimit + skippedRows);

    auto statement = m_store->database().prepare(sql);
    if (!statement)
        return statement.error();
    for (std::size_t i = 0; i < parameters.size(); ++i)
        statement->bindValue(static_cast<int>(i) + 1, parameters[i]);

    std::vector<std::shared_ptr<ManagedObject>> results;
    auto& registered = m_objects[entity];
    while (true) {
        auto row = statement->step();
        if (!row)
            return row.error();
        if (*row == StepResult::Done)
            break;
        // Column 0 is read as the primary key for both column lists.
        const std::int64_t key = statement->integerColumn(0);
        if (const auto it = registered.find(key); it != registered.end()) {
            // Registered dirty objects are skipped here; those that still match are already in
            // dirty.
            if (!isDirty(*it->second))
                results.push_back(it->second);
            continue;
        }
        auto object = makeObject(*entity);
        if (faults) {
            m_store->readFaultRow(*statement, *object, spec.attributes);
            // kNewFault marks a fault with no place in the load order yet; recordNewFaults gives
            // it one.
            object->m_faultSlot = kNewFault;
        } else {
            m_store->readRow(*statement, *object);
        }
        object->m_context = this;
        registered.emplace(key, object);
        results.push_back(std::move(object));
    }

    // Everything is sorted in memory when SQL did not sort by the spec, or when in-memory objects
    // must be placed among the rows.
    if (sortHere || !dirty.empty()) {
        results.insert(results.end(), dirty.begin(), dirty.end());
        detail::sortObjects(results, spec);
    }
    // Trimmed after the merge; faults cut off here keep kNewFault and get no entry in the load
    // order.
    if (request.fetchLimit && results.size() > request.fetchLimit)
        results.resize(request.fetchLimit);
    if (faults)
        recordNewFaults(*entity, results);
    return results;
}

// Keeps m_faults[&entity] as the keys of faults still to load, in fetch order, with each fault's
// m_faultSlot equal to its index.
void ManagedObjectContext::recordNewFaults(const EntityDescription& entity, const std::vector<std::shared_ptr<ManagedObject>>& results)
{
    auto& order = m_faults[&entity];
    // Entries of faults since loaded or gone are dropped first, so the list stays the size
    // of what is still to load.
    const auto& registered = m_objects[&entity];
    std::size_t kept = 0;
    for (const std::int64_t key : order) {
        const auto it = registered.find(key);
        // Dropped: keys no longer registered, objects no longer faults, and entries whose object
        // is marked kNewFault. Kept entries move down and their slots are renumbered.
        if (it == registered.end() || !it->second->isFault() || it->second->m_faultSlot == kNewFault)
            continue;
        it->second->m_faultSlot = kept;
        order[kept++] = key;
    }
    order.resize(kept);
    // In the order of the results, the order the rows are read in.
    for (const auto& object : results) {
        if (object->m_faultSlot != kNewFault)
            continue;
        object->m_faultSlot = order.size();
        order.push_back(object->m_primaryKey);
    }
}

// Loads a parent's to-many list as child keys once and leaves it alone after that; rereadStore
// resets it when the store changes.
Status ManagedObjectContext::ensureToManyLoaded(ManagedObject& parent, const RelationshipDescription& relationship)
{
    auto& list = parent.toManyList(relationship.slot);
    if (list)
        return success();
    const RelationshipDescription& inverse = *relationship.inverse;
    const EntityDescription& childEntity = *relationship.destination;
    // Children are found by the inverse to-one column holding the parent's key.
    std::string sql = "SELECT " + m_store->selectColumns(childEntity) + " FROM " + detail::quotedIdentifier(childEntity.name()) + " AS t WHERE t." + detail::quotedIdentifier(inverse.name) + " = ?";
    if (relationship.ordering == Ordering::Ordered)
        sql += " ORDER BY t." + detail::quotedIdentifier(PersistentStore::orderColumn(inverse)) + ", t.Z_PK";
    auto statement = m_store->database().prepare(sql);
    if (!statement)
        return statement.error();
    statement->bindInteger(1, parent.m_primaryKey);

    std::vector<std::shared_ptr<ManagedObject>> children;
    auto& registered = m_objects[&childEntity];
    while (true) {
        auto row = statement->step();
        if (!row)
            return row.error();
        if (*row == StepResult::Done)
            break;
        const std::int64_t key = statement->integerColumn(0);
        if (const auto it = registered.find(key); it != registered.end()) {
            // The object in memory is the truth; it may have left this parent unsaved.
            if (!it->second->m_deleted && it->second->m_toOne[inverse.slot] == parent.m_primaryKey)
                children.push_back(it->second);
            continue;
        }
        auto object = makeObject(childEntity);
        // Unregistered rows are read in full and registered, so the list's keys resolve without
        // another query.
        m_store->readRow(*statement, *object);
        object->m_context = this;
        registered.emplace(key, object);
        children.push_back(std::move(object));
    }
    // Adds unsaved children: inserted objects, and updated ones moved under this parent, that the
    // stored rows do not show.
    for (const ObjectSet* set : { &m_insertedObjects, &m_updatedObjects }) {
        for (const auto& object : *set) {
            if (&object->entity() != &childEntity || object->m_toOne[inverse.slot] != parent.m_primaryKey)
                continue;
            if (std::find(children.begin(), children.end(), object) == children.end())
                children.push_back(object);
        }
    }
    // Positions in memory are the truth: some may have moved without being saved.
    if (relationship.ordering == Ordering::Ordered) {
        std::sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
            // Ties on position fall back to the key, as in the query's ORDER BY.
            const auto keyA = std::make_pair(a->m_orderKeys[inverse.slot], a->m_primaryKey);
            const auto keyB = std::make_pair(b->m_orderKeys[inverse.slot], b->m_primaryKey);
            return keyA < keyB;
        });
    }
    list.emplace();
    list->reserve(children.size());
    for (const auto& child : children)
        list->push_back(child->m_primaryKey);
    return success();
}

Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::objectsReferencing(const EntityDescription& entity, const RelationshipDescription& toOne,
    const std::vector<std::int64_t>& keys)
{
    // The relationship must be the entity's own to-one, found under its own name.
    if (toOne.isToMany() || entity.relationship(toOne.name) != &toOne)
        return contextError(kInvalidRequestCode, "\"" + toOne.name + "\" is not a to-one relationship of " + entity.name());
    const std::unordered_set<std::int64_t> wanted(keys.begin(), keys.end());
    std::vector<std::int64_t> stored;
    // Keys are deduplicated. 0 and temporary keys are not queried, since no stored row can hold
    // them, but they still match in memory below: a 0 in keys returns every object whose
    // relationship is empty.
    for (const std::int64_t key : wanted) {
        if (key && !isTemporaryKey(key))
            stored.push_back(key);
    }
    // Rows not loaded yet come from the file; loaded objects are judged in memory below.
    auto& registered = m_objects[&entity];
    // Keys are queried 500 at a time, one bound parameter each: 1,200 keys make queries of 500,
    // 500 and 200.
    constexpr std::size_t kChunk = 500;
    for (std::size_t first = 0; first < stored.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, stored.size() - first);
        std::string sql = "SELECT " + m_store->selectColumns(entity) + " FROM " + detail::quotedIdentifier(entity.name()) + " AS t WHERE t." + detail::quotedIdentifier(toOne.name) + " IN (";
        for (std::size_t i = 0; i < count; ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        auto statement = m_store->database().prepare(sql);
        if (!statement)
            return statement.error();
        for (std::size_t i = 0; i < count; ++i)
            statement->bindInteger(static_cast<int>(i) + 1, stored[first + i]);
        while (true) {
            auto row = statement->step();
            if (!row)
                return row.error();
            if (*row == StepResult::Done)
                break;
            const std::int64_t key = statement->integerColumn(0);
            // Loaded objects are not overwritten; memory decides them in the final pass.
            if (registered.contains(key))
                continue;
            auto object = makeObject(entity);
            m_store->readRow(*statement, *object);
            object->m_context = this;
            registered.emplace(key, std::move(object));
        }
    }
    std::vector<std::shared_ptr<ManagedObject>> result;
    // The result is every registered, undeleted object of the entity whose key is wanted, in the
    // registry's unspecified order.
    for (const auto& [key, object] : registered) {
        if (!object->m_deleted && wanted.contains(object->m_toOne[toOne.slot]))
            result.push_back(object);
    }
    return result;
}

// Gives a relationship's far end as a list, empty or with one object for a to-one, so the delete
// rules treat both kinds alike.
Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::objectsAtEndOf(ManagedObject& object, const RelationshipDescription& relationship)
{
    if (relationship.isToMany())
        return relatedObjects(object, relationship);
    std::vector<std::shared_ptr<ManagedObject>> targets;
    if (auto target = object.toOne(relationship.name))
        targets.push_back(std::move(target));
    return targets;
}

Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::relatedObjects(ManagedObject& parent, const RelationshipDescription& relationship)
{
    if (auto status = ensureToManyLoaded(parent, relationship); !status)
        return status.error();
    std::vector<std::shared_ptr<ManagedObject>> objects;
    objects.reserve(parent.toManyList(relationship.slot)->size());
    for (const std::int64_t key : *parent.toManyList(relationship.slot)) {
        // Keys whose objects are gone or deleted are left out.
        if (auto object = resolve(*relationship.destination, key))
            objects.push_back(std::move(object));
    }
    return objects;
}

Result<std::int64_t> ManagedObjectContext::nextOrderKey(const RelationshipDescription& toOne, ManagedObject& parent)
{
    const auto& list = parent.toManyList(toOne.inverse->slot);
    if (list) {
        // A loaded list continues after its last member: the next position is that member's
        // position plus one. It is 0 for an empty list, or when the last member no longer
        // resolves.
        if (list->empty())
            return std::int64_t { 0 };
        auto last = resolve(*toOne.inverse->destination, list->back());
        return last ? last->m_orderKeys[toOne.slot] + 1 : std::int64_t { 0 };
    }
    // Appending to a list nobody has read: continue after the largest stored position
    // instead of loading the whole list.
    const auto cacheKey = std::make_pair(&toOne, parent.m_primaryKey);
    auto it = m_nextOrderKeys.find(cacheKey);
    if (it == m_nextOrderKeys.end()) {
        auto largest = m_store->largestOrderKey(toOne, parent.m_primaryKey);
        if (!largest)
            return largest.error();
        it = m_nextOrderKeys.emplace(cacheKey, *largest + 1).first;
    }
    // An unloaded list uses a cached counter started from the store. With a largest stored
    // position of 7, the first append gets 8 and the next 9, without another query.
    return it->second++;
}

void ManagedObjectContext::detachFromInverse(ManagedObject& object, const RelationshipDescription& relationship, std::int64_t otherKey)
{
    // relationship is a to-one of object pointing at otherKey; take object out of the
    // other side.
    if (!otherKey || !relationship.inverse)
        return;
    auto other = resolve(*relationship.destination, otherKey);
    if (!other)
        return;
    const RelationshipDescription& inverse = *relationship.inverse;
    // A to-many side is edited only when loaded; an unloaded list is read later and judged against
    // memory. A to-one side is cleared only if it still points back.
    if (inverse.isToMany()) {
        if (auto& list = other->toManyList(inverse.slot))
            std::erase(*list, object.m_primaryKey);
    } else if (other->m_toOne[inverse.slot] == object.m_primaryKey) {
        setToOneKey(*other, inverse.slot, 0);
    }
    objectDidChange(*other);
}

Status ManagedObjectContext::setToOne(ManagedObject& object, const RelationshipDescription& relationship, const std::shared_ptr<ManagedObject>& target)
{
    if (object.m_deleted)
        return contextError(kInvalidRequestCode, "cannot change \"" + relationship.name + "\" of a deleted " + object.entity().name());
    if (target) {
        if (&target->entity() != relationship.destination)
            return contextError(kInvalidRequestCode, "\"" + relationship.name + "\" takes a " + relationship.destinationName + ", not a " + target->entity().name());
        if (target->m_deleted || target->m_context != this)
            return contextError(kInvalidRequestCode, "\"" + relationship.name + "\" cannot point at a deleted object or one of another context");
    }
    const std::int64_t oldKey = object.m_toOne[relationship.slot];
    const std::int64_t newKey = target ? target->m_primaryKey : 0;
    // Setting the current value is a no-op and notifies nobody.
    if (oldKey == newKey)
        return success();

    // The old target loses this object first, so a move between parents never leaves it in two
    // lists.
    detachFromInverse(object, relationship, oldKey);
    if (target && relationship.inverse) {
        const RelationshipDescription& inverse = *relationship.inverse;
        if (inverse.isToMany()) {
            if (relationship.carriesOrder()) {
                // The position is taken before the append below. With the list loaded,
                // nextOrderKey reads its last member, which would otherwise be this object.
                auto key = nextOrderKey(relationship, *target);
                if (!key)
                    return key.error();
                object.m_orderKeys[relationship.slot] = *key;
                object.m_changed.orderKeys.set(relationship.slot);
            }
            // Only a loaded list is appended to; an unloaded one picks the object up from memory
            // when read.
            if (auto& list = target->toManyList(inverse.slot))
                list->push_back(object.m_primaryKey);
        } else {
            // One-to-one: the target's previous partner loses it.
            const std::int64_t previous = target->m_toOne[inverse.slot];
            // For example, if A is set to point at B while B points at C, C's key is cleared, B
            // points back at A, and A points at B.
            if (previous && previous != object.m_primaryKey) {
                if (auto partner = resolve(object.entity(), previous)) {
                    setToOneKey(*partner, relationship.slot, 0);
                    objectDidChange(*partner);
                }
            }
            setToOneKey(*target, inverse.slot, object.m_primaryKey);
        }
        objectDidChange(*target);
    }
    setToOneKey(object, relationship.slot, newKey);
    objectDidChange(object);
    return success();
}

Status ManagedObjectContext::addToMany(ManagedObject& parent, const RelationshipDescription& relationship, const std::shared_ptr<ManagedObject>& child, std::optional<std::size_t> index)
{
    if (!child)
        return contextError(kInvalidRequestCode, "cannot add nothing to \"" + relationship.name + "\"");
    if (parent.m_deleted)
        return contextError(kInvalidRequestCode, "cannot change \"" + relationship.name + "\" of a deleted " + parent.entity().name());
    const RelationshipDescription& inverse = *relationship.inverse;
    // Setting the child's inverse to-one does all the linking: the child leaves any old parent and
    // is appended at the end. Without an index, or for an unordered relationship, that is all.
    if (auto status = setToOne(*child, inverse, parent.shared_from_this()); !status)
        return status;
    if (!index || relationship.ordering != Ordering::Ordered)
        return success();

    if (auto status = ensureToManyLoaded(parent, relationship); !status)
        return status;
    auto& list = *parent.toManyList(relationship.slot);
    std::erase(list, child->m_primaryKey);
    // The child is taken out and put back at the index, clamped to the list's end.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(*index, list.size())), child->m_primaryKey);
    // Positions are renumbered densely after a move; appends only ever extend them.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Every member's position becomes its index. [a, b, c] at 0, 1, 2, with c moved to index
        // 0, gives c 0, a 1, b 2, and all three are marked for save.
        auto member = resolve(*relationship.destination, list[i]);
        if (!member || member->m_orderKeys[inverse.slot] == static_cast<std::int64_t>(i))
            continue;
        member->m_orderKeys[inverse.slot] = static_cast<std::int64_t>(i);
        member->m_changed.orderKeys.set(inverse.slot);
        orderDidChange(*member);
    }
    // The cached counter no longer fits the dense numbering; nextOrderKey uses the loaded list
    // from now on.
    m_nextOrderKeys.erase(std::make_pair(&inverse, parent.m_primaryKey));
    objectDidChange(parent);
    return success();
}

// Deletes in four passes. It collects everything that cascade rules reach, and refuses the whole
// delete if a Deny rule reaches outside that set. It then unlinks the ends of related objects and
// marks each object. Nothing is marked deleted until the checks have passed.
Status ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& root)
{
    if (!root || root->m_deleted)
        return success();
    if (root->m_context != this)
        return contextError(kInvalidRequestCode, "the " + root->entity().name() + " belongs to another context");

    // Everything the delete reaches through cascade rules goes together.
    std::vector<std::shared_ptr<ManagedObject>> doomed { root };
    // inClosure stops cycles and objects reached twice.
    std::unordered_set<const ManagedObject*> inClosure { root.get() };
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        auto object = doomed[i];
        for (const auto& relationship : object->entity().relationships()) {
            if (relationship.deleteRule != DeleteRule::Cascade)
                continue;
            auto targets = objectsAtEndOf(*object, relationship);
            if (!targets)
                return targets.error();
            for (auto& target : *targets) {
                if (inClosure.insert(target.get()).second)
                    doomed.push_back(std::move(target));
            }
        }
    }
    for (const auto& object : doomed) {
        for (const auto& relationship : object->entity().relationships()) {
            if (relationship.deleteRule != DeleteRule::Deny)
                continue;
            auto targets = objectsAtEndOf(*object, relationship);
            if (!targets)
                return targets.error();
            for (const auto& target : *targets) {
                if (!inClosure.contains(target.get()))
                    return Error(kStoreErrorDomain, kDenyErrorCode, "cannot delete the " + object->entity().name() + " while \"" + relationship.name + "\" is not empty");
            }
        }
    }

    // Children are unlinked even inside the closure. They are not yet marked deleted, so
    // objectDidChange lists them, and the last pass takes them out of the update sets again.
    for (const auto& object : doomed) {
        for (const auto& relationship : object->entity().relationships()) {
            if (!relationship.inverse)
                continue;
            if (relationship.isToMany()) {
                auto related = relatedObjects(*object, relationship);
                if (!related)
                    return related.error();
                for (const auto& child : *related) {
                    if (child->m_toOne[relationship.inverse->slot] != object->m_primaryKey)
                        continue;
                    setToOneKey(*child, relationship.inverse->slot, 0);
                    objectDidChange(*child);
                }
            } else {
                detachFromInverse(*object, relationship, object->m_toOne[relationship.slot]);
            }
        }
    }
    for (const auto& object : doomed) {
        object->m_deleted = true;
        m_pendingUpdated.erase(object);
        m_updatedObjects.erase(object);
        m_reorderedObjects.erase(object);
        if (object->m_inserted) {
            // Never written: it simply disappears.
            m_insertedObjects.erase(object);
            m_objects[&object->entity()].erase(object->m_primaryKey);
            detach(*object);
            // A pending insert cancels out, so observers never hear of the object; otherwise its
            // insertion was announced, and now its deletion is.
            if (!m_pendingInserted.erase(object))
                m_pendingDeleted.insert(object);
        } else {
            // Stored rows wait for save, which deletes them and detaches the objects.
            m_deletedObjects.insert(object);
            m_pendingDeleted.insert(object);
        }
    }
    scheduleProcessing();
    return success();
}

} // namespace platform
