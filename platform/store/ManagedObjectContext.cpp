#include "platform/store/ManagedObjectContext.h"

#include "platform/foundation/RunLoop.h"
#include "platform/store/detail/SortKey.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {

Error contextError(long code, const std::string& message)
{
    return Error(kStoreErrorDomain, code, message);
}

constexpr long kDenyErrorCode = 1550;
constexpr long kInvalidRequestCode = 134300;

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(std::shared_ptr<PersistentStore> store)
{
    return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(std::move(store)));
}

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStore> store)
    : m_store(std::move(store))
{
    for (const auto& entity : m_store->model().entities())
        m_largestKeys[entity.get()] = m_store->largestPrimaryKey(*entity);
}

ManagedObjectContext::~ManagedObjectContext()
{
    // Objects may outlive the context in someone's hands; they must not reach back.
    for (auto& [entity, objects] : m_objects) {
        for (auto& [key, object] : objects)
            object->m_context = nullptr;
    }
    for (const auto& object : m_insertedObjects)
        object->m_context = nullptr;
}

void ManagedObjectContext::registerObject(const std::shared_ptr<ManagedObject>& object)
{
    object->m_context = this;
    m_objects[&object->entity()][object->m_primaryKey] = object;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::registeredObject(const EntityDescription& entity, std::int64_t primaryKey) const
{
    const auto table = m_objects.find(&entity);
    if (table == m_objects.end())
        return nullptr;
    const auto it = table->second.find(primaryKey);
    return it == table->second.end() ? nullptr : it->second;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::resolve(const EntityDescription& entity, std::int64_t primaryKey)
{
    auto object = existingObject(entity, primaryKey);
    return object ? *object : nullptr;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::makeObject(const EntityDescription& entity) const
{
    return entity.makeObject();
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName)
{
    const EntityDescription* entity = model().entity(entityName);
    if (!entity)
        return nullptr;
    auto object = makeObject(*entity);
    object->m_primaryKey = ++m_largestKeys[entity];
    object->m_inserted = true;
    // A new object has no stored children: its to-many lists start loaded and empty.
    for (auto& list : object->m_toMany)
        list.emplace();
    registerObject(object);
    m_insertedObjects.insert(object);
    m_pendingInserted.insert(object);
    scheduleProcessing();
    return object;
}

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

void ManagedObjectContext::orderDidChange(ManagedObject& object)
{
    if (object.m_deleted || object.m_inserted || object.m_updated)
        return;
    m_reorderedObjects.insert(object.shared_from_this());
}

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
    if (m_pendingInserted.empty() && m_pendingUpdated.empty() && m_pendingDeleted.empty())
        return;
    ChangeSet changes;
    changes.inserted.assign(m_pendingInserted.begin(), m_pendingInserted.end());
    changes.updated.assign(m_pendingUpdated.begin(), m_pendingUpdated.end());
    changes.deleted.assign(m_pendingDeleted.begin(), m_pendingDeleted.end());
    m_pendingInserted.clear();
    m_pendingUpdated.clear();
    m_pendingDeleted.clear();

    std::erase_if(m_observers, [](const auto& observer) { return observer.expired(); });
    // Observers may change objects while being told; those changes form the next batch.
    const auto observers = m_observers;
    for (const auto& weakObserver : observers) {
        if (auto observer = weakObserver.lock())
            observer->contextDidProcessChanges(*this, changes);
    }
}

Status ManagedObjectContext::save()
{
    processPendingChanges();
    if (!hasChanges())
        return success();

    if (auto status = m_store->beginTransaction(); !status)
        return status;
    std::size_t rowsWritten = 0;
    auto written = [&] {
        ++rowsWritten;
        if (m_saveStepHook)
            m_saveStepHook(rowsWritten);
    };
    auto write = [&]() -> Status {
        for (const auto& object : m_insertedObjects) {
            if (auto status = m_store->insertRow(*object); !status)
                return status;
            written();
        }
        for (const auto& object : m_updatedObjects) {
            if (auto status = m_store->updateRow(*object); !status)
                return status;
            written();
        }
        for (const auto& object : m_reorderedObjects) {
            if (object->m_inserted || object->m_updated || object->m_deleted)
                continue;
            if (auto status = m_store->updateRow(*object); !status)
                return status;
            written();
        }
        for (const auto& object : m_deletedObjects) {
            if (auto status = m_store->deleteRow(*object); !status)
                return status;
            written();
        }
        return success();
    };
    if (auto status = write(); !status) {
        m_store->rollback();
        return status;
    }
    if (auto status = m_store->commit(); !status) {
        m_store->rollback();
        return status;
    }

    for (const auto& object : m_insertedObjects)
        object->m_inserted = false;
    for (const auto& object : m_updatedObjects)
        object->m_updated = false;
    for (const auto& object : m_deletedObjects) {
        m_objects[&object->entity()].erase(object->m_primaryKey);
        object->m_context = nullptr;
    }
    m_insertedObjects.clear();
    m_updatedObjects.clear();
    m_reorderedObjects.clear();
    m_deletedObjects.clear();
    return success();
}

Result<std::shared_ptr<ManagedObject>> ManagedObjectContext::existingObject(const EntityDescription& entity, std::int64_t primaryKey)
{
    if (auto object = registeredObject(entity, primaryKey))
        return object->m_deleted ? nullptr : object;
    const std::string sql = "SELECT " + m_store->selectColumns(entity) + " FROM " + quoted(entity.name()) + " AS t WHERE t.Z_PK = ?";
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
    registerObject(object);
    return object;
}

Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request)
{
    const EntityDescription* entity = model().entity(request.entityName);
    if (!entity)
        return contextError(kInvalidRequestCode, "no entity named \"" + request.entityName + "\"");
    if (request.predicate) {
        if (auto status = request.predicate->validate(*entity); !status)
            return status.error();
    }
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

    std::string sql = "SELECT " + m_store->selectColumns(*entity) + " FROM " + quoted(entity->name()) + " AS t";
    std::vector<Value> parameters;
    if (request.predicate) {
        sql += " WHERE ";
        request.predicate->appendSql(*entity, sql, parameters);
    }
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < spec.attributes.size(); ++i)
        sql += "t." + quoted(entity->attributes()[spec.attributes[i]].name) + (spec.orders[i] == SortOrder::Ascending ? " ASC, " : " DESC, ");
    sql += "t.Z_PK ASC";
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
        const std::int64_t key = statement->integerColumn(0);
        if (const auto it = registered.find(key); it != registered.end()) {
            if (!isDirty(*it->second))
                results.push_back(it->second);
            continue;
        }
        auto object = makeObject(*entity);
        m_store->readRow(*statement, *object);
        object->m_context = this;
        registered.emplace(key, object);
        results.push_back(std::move(object));
    }

    if (!dirty.empty()) {
        results.insert(results.end(), dirty.begin(), dirty.end());
        std::sort(results.begin(), results.end(), [&](const auto& a, const auto& b) { return detail::compareObjects(*a, *b, spec) < 0; });
    }
    if (request.fetchLimit && results.size() > request.fetchLimit)
        results.resize(request.fetchLimit);
    return results;
}

Status ManagedObjectContext::ensureToManyLoaded(ManagedObject& parent, const RelationshipDescription& relationship)
{
    auto& list = parent.m_toMany[relationship.slot];
    if (list)
        return success();
    const RelationshipDescription& inverse = *relationship.inverse;
    const EntityDescription& childEntity = *relationship.destination;
    std::string sql = "SELECT " + m_store->selectColumns(childEntity) + " FROM " + quoted(childEntity.name()) + " AS t WHERE t." + quoted(inverse.name) + " = ?";
    if (relationship.ordering == Ordering::Ordered)
        sql += " ORDER BY t." + quoted(PersistentStore::orderColumn(inverse)) + ", t.Z_PK";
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
        m_store->readRow(*statement, *object);
        object->m_context = this;
        registered.emplace(key, object);
        children.push_back(std::move(object));
    }
    bool addedUnsaved = false;
    for (const ObjectSet* set : { &m_insertedObjects, &m_updatedObjects }) {
        for (const auto& object : *set) {
            if (&object->entity() != &childEntity || object->m_toOne[inverse.slot] != parent.m_primaryKey)
                continue;
            if (std::find(children.begin(), children.end(), object) == children.end()) {
                children.push_back(object);
                addedUnsaved = true;
            }
        }
    }
    if (relationship.ordering == Ordering::Ordered && addedUnsaved) {
        std::sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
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

Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::relatedObjects(ManagedObject& parent, const RelationshipDescription& relationship)
{
    if (auto status = ensureToManyLoaded(parent, relationship); !status)
        return status.error();
    std::vector<std::shared_ptr<ManagedObject>> objects;
    objects.reserve(parent.m_toMany[relationship.slot]->size());
    for (const std::int64_t key : *parent.m_toMany[relationship.slot]) {
        if (auto object = resolve(*relationship.destination, key))
            objects.push_back(std::move(object));
    }
    return objects;
}

Result<std::int64_t> ManagedObjectContext::nextOrderKey(const RelationshipDescription& toOne, ManagedObject& parent)
{
    const auto& list = parent.m_toMany[toOne.inverse->slot];
    if (list) {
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
    if (inverse.isToMany()) {
        if (auto& list = other->m_toMany[inverse.slot])
            std::erase(*list, object.m_primaryKey);
    } else if (other->m_toOne[inverse.slot] == object.m_primaryKey) {
        other->m_toOne[inverse.slot] = 0;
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
    if (oldKey == newKey)
        return success();

    detachFromInverse(object, relationship, oldKey);
    if (target && relationship.inverse) {
        const RelationshipDescription& inverse = *relationship.inverse;
        if (inverse.isToMany()) {
            if (relationship.carriesOrder()) {
                auto key = nextOrderKey(relationship, *target);
                if (!key)
                    return key.error();
                object.m_orderKeys[relationship.slot] = *key;
            }
            if (auto& list = target->m_toMany[inverse.slot])
                list->push_back(object.m_primaryKey);
        } else {
            // One-to-one: the target's previous partner loses it.
            const std::int64_t previous = target->m_toOne[inverse.slot];
            if (previous && previous != object.m_primaryKey) {
                if (auto partner = resolve(object.entity(), previous)) {
                    partner->m_toOne[relationship.slot] = 0;
                    objectDidChange(*partner);
                }
            }
            target->m_toOne[inverse.slot] = object.m_primaryKey;
        }
        objectDidChange(*target);
    }
    object.m_toOne[relationship.slot] = newKey;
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
    if (auto status = setToOne(*child, inverse, parent.shared_from_this()); !status)
        return status;
    if (!index || relationship.ordering != Ordering::Ordered)
        return success();

    if (auto status = ensureToManyLoaded(parent, relationship); !status)
        return status;
    auto& list = *parent.m_toMany[relationship.slot];
    std::erase(list, child->m_primaryKey);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(*index, list.size())), child->m_primaryKey);
    // Positions are renumbered densely after a move; appends only ever extend them.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto member = resolve(*relationship.destination, list[i]);
        if (!member || member->m_orderKeys[inverse.slot] == static_cast<std::int64_t>(i))
            continue;
        member->m_orderKeys[inverse.slot] = static_cast<std::int64_t>(i);
        orderDidChange(*member);
    }
    m_nextOrderKeys.erase(std::make_pair(&inverse, parent.m_primaryKey));
    objectDidChange(parent);
    return success();
}

Status ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& root)
{
    if (!root || root->m_deleted)
        return success();
    if (root->m_context != this)
        return contextError(kInvalidRequestCode, "the " + root->entity().name() + " belongs to another context");

    // Everything the delete reaches through cascade rules goes together.
    std::vector<std::shared_ptr<ManagedObject>> doomed { root };
    std::unordered_set<const ManagedObject*> inClosure { root.get() };
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        auto object = doomed[i];
        for (const auto& relationship : object->entity().relationships()) {
            if (relationship.deleteRule != DeleteRule::Cascade)
                continue;
            std::vector<std::shared_ptr<ManagedObject>> targets;
            if (relationship.isToMany()) {
                auto related = relatedObjects(*object, relationship);
                if (!related)
                    return related.error();
                targets = std::move(*related);
            } else if (auto target = object->toOne(relationship.name)) {
                targets.push_back(std::move(target));
            }
            for (auto& target : targets) {
                if (inClosure.insert(target.get()).second)
                    doomed.push_back(std::move(target));
            }
        }
    }
    for (const auto& object : doomed) {
        for (const auto& relationship : object->entity().relationships()) {
            if (relationship.deleteRule != DeleteRule::Deny)
                continue;
            std::vector<std::shared_ptr<ManagedObject>> targets;
            if (relationship.isToMany()) {
                auto related = relatedObjects(*object, relationship);
                if (!related)
                    return related.error();
                targets = std::move(*related);
            } else if (auto target = object->toOne(relationship.name)) {
                targets.push_back(std::move(target));
            }
            for (const auto& target : targets) {
                if (!inClosure.contains(target.get()))
                    return Error(kStoreErrorDomain, kDenyErrorCode, "cannot delete the " + object->entity().name() + " while \"" + relationship.name + "\" is not empty");
            }
        }
    }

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
                    child->m_toOne[relationship.inverse->slot] = 0;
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
            object->m_context = nullptr;
            if (!m_pendingInserted.erase(object))
                m_pendingDeleted.insert(object);
        } else {
            m_deletedObjects.insert(object);
            m_pendingDeleted.insert(object);
        }
    }
    scheduleProcessing();
    return success();
}

} // namespace platform
