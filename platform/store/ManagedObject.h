#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/store/ColumnFlags.h"
#include "platform/store/EntityDescription.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ManagedObjectContext;
class ManagedObjectModel;

// Which columns of an object's row differ from what its context last read or wrote: the
// attributes, the to-one relationships and their list positions, by index and slot.
struct ColumnMask {
    ColumnFlags attributes;
    ColumnFlags toOne;
    ColumnFlags orderKeys;

    ColumnMask() = default;
    explicit ColumnMask(const EntityDescription&);
    bool any() const;
    void clear();
};

// One object of the store: the values of its entity's attributes and its relationships.
// A context holds every object it has loaded or inserted, one instance per row, so two
// reads of the same row give the same object. Main thread only, like its context.
//
// Relationships are kept as primary keys and resolved through the context; objects never
// own each other, so there are no reference cycles. Subclasses (one per entity) add typed
// accessors and state that lives only in memory.
//
// An object fetched as a fault holds its key, its relationships and some attributes (those
// its fetch sorted by); the first read of any other attribute loads the rest of its row
// (with the rows of other faults fetched after it, a batch at a time). When the row has
// gone meanwhile, the object becomes deleted and its unread attributes read as none; once
// its context has gone they read as none too.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    explicit ManagedObject(const EntityDescription&);
    virtual ~ManagedObject();
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const { return *m_entity; }
    // The row's key; unique within the entity and stable for the life of the row.
    std::int64_t primaryKey() const { return m_primaryKey; }
    // None once the object's deletion has been saved or its context has gone.
    ManagedObjectContext* managedObjectContext() const { return m_context; }

    bool isInserted() const { return m_inserted; }
    bool isUpdated() const { return m_updated; }
    bool isDeleted() const { return m_deleted; }

    // Whether some attributes have not been read from the row yet.
    bool isFault() const { return m_fault; }

    // Attributes by index (fast, for typed accessors) and by name.
    const Value& value(std::size_t attributeIndex) const { return m_fault ? faultValue(attributeIndex) : m_values[attributeIndex]; }
    // Numbers are converted to the attribute's type; other mismatches are refused.
    Status setValue(std::size_t attributeIndex, Value);
    const Value& valueForKey(std::string_view key) const;
    Status setValueForKey(std::string_view key, Value);

    // Typed readings of an attribute; a missing value reads as empty, zero or NO.
    std::string stringValue(std::size_t attributeIndex) const;
    std::int64_t integerValue(std::size_t attributeIndex) const;
    double doubleValue(std::size_t attributeIndex) const;
    bool boolValue(std::size_t attributeIndex) const;
    std::optional<Date> dateValue(std::size_t attributeIndex) const;

    // A to-one relationship; none when empty or when the object at the other end is gone.
    std::shared_ptr<ManagedObject> toOne(std::string_view relationship) const;
    // Sets a to-one relationship and keeps the inverse in step (an ordered inverse gets
    // the object appended at its end).
    Status setToOne(std::string_view relationship, const std::shared_ptr<ManagedObject>&);

    // A to-many relationship, in its order when it is ordered.
    std::vector<std::shared_ptr<ManagedObject>> toMany(std::string_view relationship) const;
    std::size_t toManyCount(std::string_view relationship) const;
    // Adds at the end, or at index for an ordered relationship; an object already in the
    // relationship is moved there.
    Status addToMany(std::string_view relationship, const std::shared_ptr<ManagedObject>&, std::optional<std::size_t> index = std::nullopt);
    Status removeFromToMany(std::string_view relationship, const std::shared_ptr<ManagedObject>&);

    // The value of a key path of at most one to-one hop ("name", "folder.name"); none
    // when the hop is empty or the path does not exist.
    Value valueForKeyPath(std::string_view keyPath) const;

private:
    friend class ManagedObjectContext;
    friend class PersistentStore;

    // A fault's attribute: one it holds, or any other once the row is loaded.
    const Value& faultValue(std::size_t attributeIndex) const;
    // Loads the unread attributes; reading changes nothing observable, hence const.
    void fulfillFault() const;
    // Ends the fault with the row's values (none when there is no row), keeping the ones it
    // held: they are what its context last took in.
    void settleFault(std::vector<Value> row);
    void setDefaultValues();

    const EntityDescription* m_entity;
    // Cleared by the context when it goes away or when this object's deletion is saved.
    ManagedObjectContext* m_context { nullptr };
    // The model that owns m_entity, held once no context holds it for this object: an
    // object may outlive its context and its store in someone's hands.
    std::shared_ptr<const ManagedObjectModel> m_detachedModel;
    std::int64_t m_primaryKey { 0 };
    std::vector<Value> m_values;
    // The to-one relationships' keys and their list positions, in one allocation: a list
    // makes thousands of objects at once.
    std::vector<std::int64_t> m_relationshipKeys;
    std::span<std::int64_t> m_toOne; // primary keys, 0 for none
    // Position in the inverse's ordered list, for to-one relationships that carry one.
    std::span<std::int64_t> m_orderKeys;
    // Primary keys of each to-many relationship; loaded on first read. Sized on first use.
    std::vector<std::optional<std::vector<std::int64_t>>> m_toMany;
    std::optional<std::vector<std::int64_t>>& toManyList(std::size_t slot);
    // The columns changed since the row was last read or written; a save writes only these.
    ColumnMask m_changed;
    // A fault holds only the attributes it was fetched with (m_values is empty until it is
    // loaded: the full row is most of an object's memory), and has a place in its
    // context's list of faults.
    bool m_fault { false };
    std::vector<std::pair<std::size_t, Value>> m_faultValues;
    std::size_t m_faultSlot { 0 };
    bool m_inserted { false };
    bool m_updated { false };
    bool m_deleted { false };
};

} // namespace platform
