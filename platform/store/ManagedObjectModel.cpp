/*
 * Builds the schema the store maps to tables. Each entity collects attributes and to-one or
 * to-many relationships, and each relationship takes the next slot number of its own kind. The
 * model owns its entities through unique pointers, so their addresses stay fixed while more are
 * added. finalize() walks every relationship, resolves its destination and inverse by name, and
 * refuses shapes the store cannot keep; addEntity asserts that finalize() has not yet succeeded.
 */
#include "platform/store/ManagedObjectModel.h"

#include "platform/store/Database.h"
#include "platform/store/ManagedObject.h"

#include <cassert>

namespace platform {

namespace {

// An attribute added without a default gets zero, or false for Boolean; String and Date fall
// through to an empty Value, so they default to none.
Value zeroFor(AttributeType type)
{
    switch (type) {
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return Value(std::int64_t { 0 });
    case AttributeType::Double:
        return Value(0.0);
    case AttributeType::Boolean:
        return Value(false);
    case AttributeType::String:
    case AttributeType::Date:
        break;
    }
    return {};
}

// Every model error uses the same code; only the message tells the cases apart.
Error modelError(const std::string& message)
{
    return Error(kStoreErrorDomain, 134000, message);
}

} // namespace

EntityDescription::EntityDescription(std::string name)
    : m_name(std::move(name))
{
}

std::optional<std::size_t> EntityDescription::attributeIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].name == name)
            return i;
    }
    return std::nullopt;
}

const AttributeDescription* EntityDescription::attribute(std::string_view name) const
{
    const auto index = attributeIndex(name);
    return index ? &m_attributes[*index] : nullptr;
}

const RelationshipDescription* EntityDescription::relationship(std::string_view name) const
{
    for (const auto& relationship : m_relationships) {
        if (relationship.name == name)
            return &relationship;
    }
    return nullptr;
}

// A none default is replaced here, so an Integer32 added without one stores 0 as its default.
EntityDescription& EntityDescription::addAttribute(std::string name, AttributeType type, Value defaultValue)
{
    if (defaultValue.isNone())
        defaultValue = zeroFor(type);
    m_attributes.push_back({ std::move(name), type, std::move(defaultValue) });
    return *this;
}

EntityDescription& EntityDescription::addToOne(std::string name, std::string destination, std::string inverse, DeleteRule rule)
{
    RelationshipDescription relationship;
    relationship.name = std::move(name);
    relationship.destinationName = std::move(destination);
    relationship.inverseName = std::move(inverse);
    relationship.deleteRule = rule;
    // To-one and to-many slots are counted separately. For example, an entity with to-one a,
    // to-many b and to-one c gives a slot 0, b slot 0 and c slot 1; the store indexes its to-one
    // keys and order keys by these slots.
    relationship.slot = m_toOneCount++;
    m_relationships.push_back(std::move(relationship));
    return *this;
}

EntityDescription& EntityDescription::addToMany(std::string name, std::string destination, std::string inverse, DeleteRule rule, Ordering ordering)
{
    RelationshipDescription relationship;
    relationship.name = std::move(name);
    relationship.destinationName = std::move(destination);
    relationship.cardinality = Cardinality::ToMany;
    relationship.ordering = ordering;
    relationship.inverseName = std::move(inverse);
    relationship.deleteRule = rule;
    relationship.slot = m_toManyCount++;
    m_relationships.push_back(std::move(relationship));
    return *this;
}

std::shared_ptr<ManagedObject> EntityDescription::makeObject() const
{
    if (m_factory)
        return m_factory(*this);
    return std::make_shared<ManagedObject>(*this);
}

ManagedObjectModel::ManagedObjectModel(int version)
    : m_version(version)
{
}

EntityDescription& ManagedObjectModel::addEntity(std::string name)
{
    assert(!m_finalized);
    // Relationships point at destination entities, and both contexts and store key maps by
    // EntityDescription pointers, so the entity must not move when the vector grows.
    m_entities.push_back(std::make_unique<EntityDescription>(std::move(name)));
    return *m_entities.back();
}

const EntityDescription* ManagedObjectModel::entity(std::string_view name) const
{
    for (const auto& entity : m_entities) {
        if (entity->name() == name)
            return entity.get();
    }
    return nullptr;
}

// On the first error it returns at once: relationships checked before that point keep their
// resolved pointers, and the model stays unfinalized.
Status ManagedObjectModel::finalize()
{
    for (auto& entity : m_entities) {
        for (auto& relationship : entity->m_relationships) {
            const EntityDescription* destination = this->entity(relationship.destinationName);
            if (!destination)
                return modelError(entity->name() + "." + relationship.name + " names an unknown entity " + relationship.destinationName);
            relationship.destination = destination;
            // A to-one relationship may go without an inverse; a to-many relationship may not,
            // because its rows are found through the column of the to-one side.
            if (relationship.inverseName.empty()) {
                if (relationship.isToMany())
                    return modelError(entity->name() + "." + relationship.name + ": a to-many relationship needs a to-one inverse");
                continue;
            }
            const RelationshipDescription* inverse = destination->relationship(relationship.inverseName);
            // Both sides must name each other, and the inverse must lead back to this entity.
            if (!inverse || inverse->inverseName != relationship.name || inverse->destinationName != entity->name())
                return modelError(entity->name() + "." + relationship.name + " and its inverse " + relationship.inverseName + " do not name each other");
            if (relationship.isToMany() && inverse->isToMany())
                return modelError(entity->name() + "." + relationship.name + ": many-to-many relationships are not supported");
            relationship.inverse = inverse;
        }
        // Z_PK is the primary-key column of every table, so an attribute of that name would
        // collide with it.
        if (entity->attribute("Z_PK"))
            return modelError(entity->name() + ": Z_PK is reserved");
    }
    m_finalized = true;
    return success();
}

} // namespace platform
