/*
 * Implements a store object's own side: reading attributes, checking and converting values on
 * write, and recording each changed column in a ColumnMask. Reading an attribute a fault does not
 * hold loads the fault's row first. Relationship calls only look up the relationship by name and
 * check its kind, then hand the work to the owning context, which resolves keys to objects and
 * keeps both ends in step. Every change that takes effect is reported through objectDidChange, so
 * the context can batch notifications and know what save must write. Without a context,
 * relationship reads give nothing and relationship writes are refused.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/Database.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/detail/StoreValues.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {

// A function-local static, so valueForKey can return a reference for an unknown key; it lives for
// the whole program.
const Value& noValue()
{
    static const Value none;
    return none;
}

Error objectError(const std::string& message)
{
    return Error(kStoreErrorDomain, 134200, message);
}

// Brings a value to the attribute's type; none on a mismatch that cannot be converted.
std::optional<Value> coerce(AttributeType type, Value value)
{
    // A none value passes for every type, so any attribute can be cleared.
    if (value.isNone())
        return value;
    switch (type) {
    case AttributeType::String:
        return value.asString() ? std::optional<Value>(std::move(value)) : std::nullopt;
    // The date is passed through truncateToMicroseconds before it is stored, so the equality test
    // in setValue compares the converted date with the stored one.
    case AttributeType::Date:
        if (const Date* date = value.asDate())
            return Value(detail::truncateToMicroseconds(*date));
        return std::nullopt;
    // Any number is accepted and narrowed to 32 bits, then kept as a 64-bit value: 4294967297
    // becomes 1.
    case AttributeType::Integer32:
        if (!value.isNumber())
            return std::nullopt;
        return Value(std::int64_t { static_cast<std::int32_t>(value.integerValue()) });
    case AttributeType::Integer64:
        if (!value.isNumber())
            return std::nullopt;
        return Value(value.integerValue());
    case AttributeType::Double:
        if (!value.isNumber())
            return std::nullopt;
        return Value(value.doubleValue());
    // A Boolean takes any number and stores its boolValue; a string or a date is refused.
    case AttributeType::Boolean:
        if (!value.isNumber())
            return std::nullopt;
        return Value(value.boolValue());
    }
    // Reached only for an AttributeType outside the cases above.
    return std::nullopt;
}

} // namespace

// Order keys belong to to-one slots, so both to-one masks are as wide as entity.toOneCount().
ColumnMask::ColumnMask(const EntityDescription& entity)
    : attributes(entity.attributes().size())
    , toOne(entity.toOneCount())
    , orderKeys(entity.toOneCount())
{
}

bool ColumnMask::any() const
{
    return attributes.any() || toOne.any() || orderKeys.any();
}

void ColumnMask::clear()
{
    attributes.clear();
    toOne.clear();
    orderKeys.clear();
}

// m_toOne and m_orderKeys view the two halves of m_relationshipKeys. With three to-one
// relationships the vector holds six keys: slots 0-2 are in m_toOne and 3-5 in m_orderKeys. The
// spans hold raw pointers into that buffer, so the vector must never be resized. Declaring it
// before the spans makes it initialized first, and copying is deleted for the same reason.
ManagedObject::ManagedObject(const EntityDescription& entity)
    : m_entity(&entity)
    , m_relationshipKeys(2 * entity.toOneCount(), 0)
    , m_toOne(m_relationshipKeys.data(), entity.toOneCount())
    , m_orderKeys(m_relationshipKeys.data() + entity.toOneCount(), entity.toOneCount())
    , m_changed(entity)
{
    // The values come from the row read or, for a new object, from setDefaultValues().
}

// Gives a new object one value per attribute, its default, in the entity's attribute order;
// insertNewObject calls this before registering the object.
void ManagedObject::setDefaultValues()
{
    m_values.clear();
    m_values.reserve(m_entity->attributes().size());
    for (const auto& attribute : m_entity->attributes())
        m_values.push_back(attribute.defaultValue);
}

ManagedObject::~ManagedObject() = default;

// Sized lazily, so objects that never touch a to-many relationship carry an empty vector. Each
// slot stays nullopt until ensureToManyLoaded or insertNewObject fills it. slot must be below
// toManyCount().
std::optional<std::vector<std::int64_t>>& ManagedObject::toManyList(std::size_t slot)
{
    if (m_toMany.empty())
        m_toMany.resize(m_entity->toManyCount());
    return m_toMany[slot];
}

// Held values are searched linearly; there are only the few the fetch sorted by. For any other
// index the row is loaded, and since fulfillFault always ends the fault, m_values then has one
// entry per attribute.
const Value& ManagedObject::faultValue(std::size_t attributeIndex) const
{
    for (const auto& [index, value] : m_faultValues) {
        if (index == attributeIndex)
            return value;
    }
    fulfillFault();
    return m_values[attributeIndex];
}

void ManagedObject::fulfillFault() const
{
    // The context owns this object; loading fills a cache of the row.
    auto& self = const_cast<ManagedObject&>(*this);
    // The context may load a whole batch of faults, and it settles this one empty itself when the
    // row has gone. When it does neither (another context's object, a failed read), m_fault is
    // still set and is ended below.
    if (m_context)
        m_context->fulfillFault(self);
    // Nothing more can be read (no context, or the row has gone): the rest reads as none.
    if (m_fault)
        self.settleFault({});
}

void ManagedObject::settleFault(std::vector<Value> row)
{
    // Copied, not moved: a reference value() gave to a held attribute stays good.
    row.resize(m_entity->attributes().size());
    // row was resized to the attribute count first, so an empty row (a gone row, or no context)
    // ends as all none apart from the held values laid over it here.
    for (const auto& [index, value] : m_faultValues)
        row[index] = value;
    m_values = std::move(row);
    m_fault = false;
}

// attributeIndex is not range-checked before attributes() is indexed; callers must pass a valid
// index.
Status ManagedObject::setValue(std::size_t attributeIndex, Value value)
{
    const AttributeDescription& attribute = m_entity->attributes()[attributeIndex];
    // The comparison below needs the stored value, and a gone row is found out here.
    if (m_fault)
        fulfillFault();
    assert(attributeIndex < m_values.size());
    // The check comes after loading because loading may itself mark the object deleted when its
    // row has gone.
    if (m_deleted)
        return objectError("cannot change \"" + attribute.name + "\" of a deleted " + m_entity->name());
    auto coerced = coerce(attribute.type, std::move(value));
    if (!coerced)
        return objectError("a value of the wrong type for \"" + attribute.name + "\" of " + m_entity->name());
    // Writing the stored value again is a no-op: it sets no mask bit and sends no notification, so
    // it never makes an object dirty.
    if (*coerced == m_values[attributeIndex])
        return success();
    m_values[attributeIndex] = std::move(*coerced);
    // The mask bit makes save write this column, and makes mergeRow keep the local value over
    // another connection's.
    m_changed.attributes.set(attributeIndex);
    if (m_context)
        m_context->objectDidChange(*this);
    return success();
}

const Value& ManagedObject::valueForKey(std::string_view key) const
{
    const auto index = m_entity->attributeIndex(key);
    return index ? value(*index) : noValue();
}

Status ManagedObject::setValueForKey(std::string_view key, Value value)
{
    const auto index = m_entity->attributeIndex(key);
    if (!index)
        return objectError(m_entity->name() + " has no attribute \"" + std::string(key) + "\"");
    return setValue(*index, std::move(value));
}

std::string ManagedObject::stringValue(std::size_t i) const { return value(i).stringValue(); }
std::int64_t ManagedObject::integerValue(std::size_t i) const { return value(i).integerValue(); }
double ManagedObject::doubleValue(std::size_t i) const { return value(i).doubleValue(); }
bool ManagedObject::boolValue(std::size_t i) const { return value(i).boolValue(); }

std::optional<Date> ManagedObject::dateValue(std::size_t i) const
{
    if (const Date* date = value(i).asDate())
        return *date;
    return std::nullopt;
}

// Returns none for an unknown or to-many name, an empty slot (key 0) or a detached object.
// Otherwise the context resolves the key, which may read the row from the store and gives none for
// a gone or deleted target.
std::shared_ptr<ManagedObject> ManagedObject::toOne(std::string_view name) const
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || relationship->isToMany() || !m_context)
        return nullptr;
    const std::int64_t key = m_toOne[relationship->slot];
    if (!key)
        return nullptr;
    return m_context->resolve(*relationship->destination, key);
}

Status ManagedObject::setToOne(std::string_view name, const std::shared_ptr<ManagedObject>& target)
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || relationship->isToMany())
        return objectError(m_entity->name() + " has no to-one relationship \"" + std::string(name) + "\"");
    if (!m_context)
        return objectError("the " + m_entity->name() + " is not in a context");
    // The context checks the target and updates both ends; this side only validates the name.
    return m_context->setToOne(*this, *relationship, target);
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::toMany(std::string_view name) const
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || !relationship->isToMany() || !m_context)
        return {};
    // Reading loads the list once; the context owns this object, so the cast only
    // fills a cache and changes nothing observable.
    auto related = m_context->relatedObjects(const_cast<ManagedObject&>(*this), *relationship);
    // A failed load reads as an empty list.
    return related ? std::move(*related) : std::vector<std::shared_ptr<ManagedObject>> {};
}

std::size_t ManagedObject::toManyCount(std::string_view name) const
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || !relationship->isToMany() || !m_context)
        return 0;
    // The count comes from the loaded key list, so a read error counts as zero.
    if (!m_context->ensureToManyLoaded(const_cast<ManagedObject&>(*this), *relationship))
        return 0;
    return const_cast<ManagedObject&>(*this).toManyList(relationship->slot)->size();
}

Status ManagedObject::addToMany(std::string_view name, const std::shared_ptr<ManagedObject>& object, std::optional<std::size_t> index)
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || !relationship->isToMany())
        return objectError(m_entity->name() + " has no to-many relationship \"" + std::string(name) + "\"");
    if (!m_context)
        return objectError("the " + m_entity->name() + " is not in a context");
    return m_context->addToMany(*this, *relationship, object, index);
}

Status ManagedObject::removeFromToMany(std::string_view name, const std::shared_ptr<ManagedObject>& object)
{
    const RelationshipDescription* relationship = m_entity->relationship(name);
    if (!relationship || !relationship->isToMany())
        return objectError(m_entity->name() + " has no to-many relationship \"" + std::string(name) + "\"");
    if (!m_context || !object)
        return objectError("the " + m_entity->name() + " is not in a context");
    // Only an object whose inverse points here is taken out; any other object is already outside
    // the relationship, and the call reports success.
    if (object->m_toOne[relationship->inverse->slot] != m_primaryKey)
        return success();
    // Removing means clearing the child's inverse to-one, which takes it out of this list through
    // detachFromInverse.
    return m_context->setToOne(*object, *relationship->inverse, nullptr);
}

Value ManagedObject::valueForKeyPath(std::string_view keyPath) const
{
    // Splits at the first dot only. "folder.name" reads name from the folder, while "a.b.c" asks
    // the object at a for an attribute named "b.c", which reads as none.
    const auto dot = keyPath.find('.');
    if (dot == std::string_view::npos)
        return valueForKey(keyPath);
    const auto hop = toOne(keyPath.substr(0, dot));
    if (!hop)
        return {};
    return hop->valueForKey(keyPath.substr(dot + 1));
}

} // namespace platform
