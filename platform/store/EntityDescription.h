#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EntityDescription;
class ManagedObject;

enum class AttributeType { String, Integer32, Integer64, Double, Boolean, Date };
enum class Cardinality { ToOne, ToMany };
enum class Ordering { Unordered, Ordered };

// What deleting the source object does to the objects at the other end.
enum class DeleteRule {
    Nullify, // they stay and lose the reference
    Cascade, // they are deleted too
    Deny, // the delete is refused while the relationship is not empty
};

struct AttributeDescription {
    std::string name;
    AttributeType type { AttributeType::String };
    // Read by a new object and by rows stored before the attribute existed. Numbers and
    // booleans default to zero so that "state != %d" and friends never meet a null.
    Value defaultValue;
};

struct RelationshipDescription {
    std::string name;
    std::string destinationName;
    Cardinality cardinality { Cardinality::ToOne };
    Ordering ordering { Ordering::Unordered };
    std::string inverseName; // empty: no inverse (allowed for to-one only)
    DeleteRule deleteRule { DeleteRule::Nullify };

    // Filled in when the model is finalized.
    const EntityDescription* destination { nullptr };
    const RelationshipDescription* inverse { nullptr };
    std::size_t slot { 0 }; // index among the entity's to-one or to-many relationships

    bool isToMany() const { return cardinality == Cardinality::ToMany; }
    // A to-one whose inverse is an ordered to-many keeps its position in that list.
    bool carriesOrder() const { return !isToMany() && inverse && inverse->ordering == Ordering::Ordered; }
};

// One entity of a model: a table of the store and a class of managed objects. Built by
// ManagedObjectModel before it is finalized; read-only afterwards.
class EntityDescription {
public:
    using ObjectFactory = std::function<std::shared_ptr<ManagedObject>(const EntityDescription&)>;

    explicit EntityDescription(std::string name);

    const std::string& name() const { return m_name; }
    const std::vector<AttributeDescription>& attributes() const { return m_attributes; }
    const std::vector<RelationshipDescription>& relationships() const { return m_relationships; }
    std::size_t toOneCount() const { return m_toOneCount; }
    std::size_t toManyCount() const { return m_toManyCount; }

    std::optional<std::size_t> attributeIndex(std::string_view name) const;
    const AttributeDescription* attribute(std::string_view name) const;
    const RelationshipDescription* relationship(std::string_view name) const;

    EntityDescription& addAttribute(std::string name, AttributeType, Value defaultValue = {});
    EntityDescription& addToOne(std::string name, std::string destination, std::string inverse, DeleteRule);
    EntityDescription& addToMany(std::string name, std::string destination, std::string inverse, DeleteRule, Ordering);

    // Objects of this entity are made as T, a subclass of ManagedObject constructible
    // from the entity description.
    template<typename T>
    EntityDescription& setObjectClass()
    {
        m_factory = [](const EntityDescription& entity) -> std::shared_ptr<ManagedObject> { return std::make_shared<T>(entity); };
        return *this;
    }
    std::shared_ptr<ManagedObject> makeObject() const;

private:
    friend class ManagedObjectModel;

    std::string m_name;
    std::vector<AttributeDescription> m_attributes;
    std::vector<RelationshipDescription> m_relationships;
    std::size_t m_toOneCount { 0 };
    std::size_t m_toManyCount { 0 };
    ObjectFactory m_factory;
};

} // namespace platform
