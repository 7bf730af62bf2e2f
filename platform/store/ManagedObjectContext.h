#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Timer.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/PersistentStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

class FileChangeMonitor;

// The objects inserted, changed and deleted since the context last processed changes,
// here or (taken in from the file) by another connection.
struct ChangeSet {
    std::vector<std::shared_ptr<ManagedObject>> inserted;
    std::vector<std::shared_ptr<ManagedObject>> updated;
    std::vector<std::shared_ptr<ManagedObject>> deleted;
    bool empty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

// Told each time a context processes its changes (live lists observe this way).
class ContextObserver {
public:
    virtual ~ContextObserver() = default;
    virtual void contextDidProcessChanges(ManagedObjectContext&, const ChangeSet&) = 0;
};

// The scratch pad over a store: objects are read into it, changed in memory and written
// back together by save(), in one transaction. It holds every object it has handed out
// (one instance per row). Changes are processed, that is announced to observers, when
// the context saves and at the end of the current main run-loop turn, so several changes
// made together arrive as one batch.
//
// Other connections (another process on the same file) may change the file at any time.
// A save writes only the columns changed here, after taking in what the others committed,
// all in one write transaction; where both changed the same column, the later save wins,
// and a row another connection deleted stays deleted. New objects get their primary key
// from SQLite when saved (until then a temporary one above every stored key). The
// context also takes the others' commits in before each fetch and on demand
// (mergeChangesFromStore, or a timer with watchStore), and processes them like its own
// changes, so live lists follow another process's work.
//
// Main thread only. Errors come back as values; what to do about a failed save is the
// caller's policy.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
    static std::shared_ptr<ManagedObjectContext> create(std::shared_ptr<PersistentStore>);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    const ManagedObjectModel& model() const { return m_store->model(); }
    PersistentStore& persistentStore() { return *m_store; }

    // A new object of the entity with its attributes at their defaults; none for an
    // unknown entity.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);
    template<typename T>
    std::shared_ptr<T> insertNewObject(std::string_view entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }
    // Deletes the object and applies the delete rules of its relationships: nullify
    // clears the other side, cascade deletes it too, deny refuses the whole delete while
    // the relationship is not empty (nothing is changed then).
    Status deleteObject(const std::shared_ptr<ManagedObject>&);

    bool hasChanges() const;
    // Processes pending changes, then writes every change in one transaction, which
    // first takes in what other connections committed. Waits while another connection
    // writes. On failure the file keeps its previous state and the changes stay pending
    // in memory.
    Status save();
    void processPendingChanges();

    // Takes in what other connections have committed since this context last looked: new
    // rows are loaded, changed rows update their objects (columns changed here and not
    // yet saved keep their values), vanished rows delete their objects. The changes are
    // processed with the next batch. Costs one PRAGMA when nothing happened.
    Status mergeChangesFromStore();
    // Runs mergeChangesFromStore() on the main run loop whenever the store's file changes
    // (inotify), and on a repeating timer of the loop given as a backstop: every interval, or every
    // kWatchBackstopInterval at the most often while the file's changes are heard.
    // Failures are logged. Replaces an earlier watch.
    void watchStore(RunLoop&, Clock::Duration interval);
    static constexpr std::chrono::seconds kWatchBackstopInterval { 60 };

    // Fetches from the file and accounts for unsaved changes: unsaved inserts that match
    // are included, unsaved deletes are not, changed objects are judged by their current
    // values.
    Result<std::vector<std::shared_ptr<ManagedObject>>> executeFetchRequest(const FetchRequest&);
    // The object of that row, loaded if need be; none when there is no such row or it
    // has been deleted.
    Result<std::shared_ptr<ManagedObject>> existingObject(const EntityDescription&, std::int64_t primaryKey);

    // Observers are held weakly; one that has gone is dropped.
    void addObserver(std::weak_ptr<ContextObserver>);

    // The objects of the entity whose to-one relationship points at one of the keys,
    // judged by their values in memory (loaded from the file when needed).
    Result<std::vector<std::shared_ptr<ManagedObject>>> objectsReferencing(const EntityDescription&, const RelationshipDescription& toOne,
        const std::vector<std::int64_t>& keys);

    static bool isTemporaryKey(std::int64_t key) { return key >= kFirstTemporaryKey; }

    // Called inside the save transaction after each row written, with the count so far
    // (crash tests stop the process there).
    void setSaveStepHookForTesting(std::function<void(std::size_t rowsWritten)> hook) { m_saveStepHook = std::move(hook); }

private:
    friend class ManagedObject;
    using ObjectSet = std::unordered_set<std::shared_ptr<ManagedObject>>;
    // Keys of unsaved objects; above any row ID SQLite hands out in practice, and rising,
    // so sorting by key puts new objects last in the order they will be saved.
    static constexpr std::int64_t kFirstTemporaryKey = std::int64_t { 1 } << 62;

    explicit ManagedObjectContext(std::shared_ptr<PersistentStore>);

    void registerObject(const std::shared_ptr<ManagedObject>&);
    // Lets an object go: it no longer reaches back, and keeps its entity's model alive.
    void detach(ManagedObject&) const;
    std::shared_ptr<ManagedObject> registeredObject(const EntityDescription&, std::int64_t primaryKey) const;
    std::shared_ptr<ManagedObject> resolve(const EntityDescription&, std::int64_t primaryKey);
    std::shared_ptr<ManagedObject> makeObject(const EntityDescription&) const;

    void objectDidChange(ManagedObject&);
    void orderDidChange(ManagedObject&);
    // Sets a to-one slot (and marks the column changed).
    static void setToOneKey(ManagedObject&, std::size_t slot, std::int64_t key);

    // Reads every table and brings the objects in line (mergeChangesFromStore's work).
    Status rereadStore();
    // Loads a fault's unread attributes, with those of the faults fetched after it; an
    // object whose row has gone is forgotten like one another connection deleted.
    void fulfillFault(ManagedObject&);
    Status loadFaults(const EntityDescription&, const std::vector<std::shared_ptr<ManagedObject>>&);
    // A row another connection deleted: its object leaves the context (observers are told).
    void forgetVanished(const std::shared_ptr<ManagedObject>&);
    // Takes a row's values into a registered object where it has not changed them;
    // gives whether anything visible changed and, separately, any relationship.
    std::pair<bool, bool> mergeRow(const ManagedObject& row, ManagedObject&);
    Status writeChanges(std::map<std::pair<const EntityDescription*, std::int64_t>, std::int64_t>& assignedKeys);
    void adoptAssignedKeys(const std::map<std::pair<const EntityDescription*, std::int64_t>, std::int64_t>& assignedKeys);
    void scheduleProcessing();
    bool isDirty(const ManagedObject&) const;

    Status setToOne(ManagedObject&, const RelationshipDescription&, const std::shared_ptr<ManagedObject>&);
    Status ensureToManyLoaded(ManagedObject&, const RelationshipDescription&);
    Status addToMany(ManagedObject&, const RelationshipDescription&, const std::shared_ptr<ManagedObject>&, std::optional<std::size_t> index);
    Result<std::int64_t> nextOrderKey(const RelationshipDescription& toOne, ManagedObject& parent);
    void detachFromInverse(ManagedObject&, const RelationshipDescription&, std::int64_t otherKey);
    Result<std::vector<std::shared_ptr<ManagedObject>>> relatedObjects(ManagedObject&, const RelationshipDescription&);
    // The objects a relationship of either kind leads to (none, one, or many).
    Result<std::vector<std::shared_ptr<ManagedObject>>> objectsAtEndOf(ManagedObject&, const RelationshipDescription&);

    std::shared_ptr<PersistentStore> m_store;
    std::unordered_map<const EntityDescription*, std::unordered_map<std::int64_t, std::shared_ptr<ManagedObject>>> m_objects;
    std::int64_t m_nextTemporaryKey { kFirstTemporaryKey };
    // PRAGMA data_version when this context last took in the file's state.
    std::optional<std::int64_t> m_dataVersion;
    Timer m_watchTimer;
    std::unique_ptr<FileChangeMonitor> m_watchMonitor;
    // The keys of the faults of each entity in the order their fetches gave them (some
    // since loaded); a fault loads with the ones after it.
    std::unordered_map<const EntityDescription*, std::vector<std::int64_t>> m_faults;
    static constexpr std::size_t kFaultBatch = 100;
    // The slot of a fault made by the fetch under way, until the fetch records it.
    static constexpr std::size_t kNewFault = ~std::size_t { 0 };
    void recordNewFaults(const EntityDescription&, const std::vector<std::shared_ptr<ManagedObject>>& results);
    // Next position for appends to ordered lists that are not loaded, per (relationship, parent).
    std::map<std::pair<const RelationshipDescription*, std::int64_t>, std::int64_t> m_nextOrderKeys;

    // Not yet saved.
    ObjectSet m_insertedObjects;
    ObjectSet m_updatedObjects;
    ObjectSet m_deletedObjects;
    ObjectSet m_reorderedObjects; // only their list position changed
    // Not yet processed (announced to observers).
    ObjectSet m_pendingInserted;
    ObjectSet m_pendingUpdated;
    ObjectSet m_pendingDeleted;
    // Deleted by another connection: no longer registered, they leave the context once
    // their deletion has been processed (observers may still read them while told).
    std::vector<std::shared_ptr<ManagedObject>> m_detachAfterProcessing;
    bool m_processingScheduled { false };

    std::vector<std::weak_ptr<ContextObserver>> m_observers;
    std::function<void(std::size_t)> m_saveStepHook;
};

} // namespace platform
