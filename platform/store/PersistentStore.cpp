/*
 * Maps a finalized model onto a SQLite file. Each entity gets one table keyed by an AUTOINCREMENT
 * Z_PK, with one column per attribute, then one integer column per to-one relationship, then one
 * order column per relationship that carries order. open() checks the model, switches the file to
 * write-ahead logging, migrates the tables and then builds each entity's SELECT column list,
 * INSERT and DELETE text. Reading (readRow, readFaultRow) and writing (bindRow, insertRow,
 * updateRow) walk the columns in that same sequence, so the column lists and the read and bind
 * loops must change together. Keys that may be temporary pass through a caller-supplied
 * KeyResolver while binding. Transactions are begun immediate, committed and rolled back here.
 */
#include "platform/store/PersistentStore.h"

#include "platform/foundation/Log.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/detail/QuotedIdentifier.h"
#include "platform/store/detail/StoreValues.h"

#include <set>
#include <vector>

namespace platform {

namespace {

// Returned by migrate() when the file's recorded model version is above the model's.
constexpr long kNewerModelErrorCode = 134020;

// Dates are kept as REAL seconds and turned back into dates by secondsToDate when read. The empty
// string is reached only for a value outside the enumeration.
const char* columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return "TEXT";
    case AttributeType::Double:
    case AttributeType::Date:
        return "REAL";
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        return "INTEGER";
    }
    return "";
}

// A column definition; numbers carry their default so rows written before the column
// existed read as zero, like a fresh insert.
std::string attributeColumn(const AttributeDescription& attribute)
{
    std::string definition = detail::quotedIdentifier(attribute.name) + " " + columnType(attribute.type);
    const Value& initial = attribute.defaultValue;
    // Integer and Boolean defaults are written as integers, so a false default gives DEFAULT 0.
    // Real defaults go through std::to_string, which writes six decimals (0.5 becomes 0.500000).
    // Strings and dates get no DEFAULT, so their older rows read as NULL.
    if (initial.type() == Value::Type::Integer || initial.type() == Value::Type::Boolean)
        definition += " DEFAULT " + std::to_string(initial.integerValue());
    else if (initial.type() == Value::Type::Real)
        definition += " DEFAULT " + std::to_string(initial.doubleValue());
    return definition;
}

// Every column an entity's table needs, in the order rows are read and written.
std::vector<std::string> columnDefinitions(const EntityDescription& entity)
{
    // The list runs attributes first, then to-one keys, then order columns; columnNames must give
    // the same sequence, because migrate pairs names[i] with definitions[i].
    std::vector<std::string> columns;
    for (const auto& attribute : entity.attributes())
        columns.push_back(attributeColumn(attribute));
    for (const auto& relationship : entity.relationships()) {
        if (!relationship.isToMany())
            columns.push_back(detail::quotedIdentifier(relationship.name) + " INTEGER");
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder())
            columns.push_back(detail::quotedIdentifier(PersistentStore::orderColumn(relationship)) + " INTEGER");
    }
    return columns;
}

// Bare names in the same order as columnDefinitions; prepareSql and migrate both rely on the two
// lists matching position for position.
std::vector<std::string> columnNames(const EntityDescription& entity)
{
    std::vector<std::string> names;
    for (const auto& attribute : entity.attributes())
        names.push_back(attribute.name);
    for (const auto& relationship : entity.relationships()) {
        if (!relationship.isToMany())
            names.push_back(relationship.name);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder())
            names.push_back(PersistentStore::orderColumn(relationship));
    }
    return names;
}

// Appends the column's value, made in place: rows are read by the thousand.
void appendColumn(std::vector<Value>& values, const Statement& statement, int index, AttributeType type)
{
    const Statement::Column column = statement.column(index);
    // A NULL column becomes a none Value whatever the attribute type.
    if (column.isNull()) {
        values.emplace_back();
        return;
    }
    switch (type) {
    case AttributeType::String:
        values.emplace_back(column.text());
        return;
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        values.emplace_back(column.integer());
        return;
    case AttributeType::Double:
        values.emplace_back(column.real());
        return;
    case AttributeType::Boolean:
        // Any non-zero integer reads as true.
        values.emplace_back(column.integer() != 0);
        return;
    case AttributeType::Date:
        values.emplace_back(detail::secondsToDate(column.real()));
        return;
    }
    // Reached only for a type outside the enumeration; a value is still appended so the values
    // stay aligned with the entity's attributes.
    values.emplace_back();
}

// One column's value, for a fault's few attributes.
Value columnValue(const Statement& statement, int index, AttributeType type)
{
    // Uses the same mapping as appendColumn, but returns the Value instead of appending it.
    const Statement::Column column = statement.column(index);
    if (column.isNull())
        return {};
    switch (type) {
    case AttributeType::String:
        return Value(column.text());
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return Value(column.integer());
    case AttributeType::Double:
        return Value(column.real());
    case AttributeType::Boolean:
        return Value(column.integer() != 0);
    case AttributeType::Date:
        return Value(detail::secondsToDate(column.real()));
    }
    return {};
}

// Row IDs are never given twice (AUTOINCREMENT): a process that still holds a deleted row's
// object must not see a new row arrive under the same key as a change of that object.
constexpr const char* kPrimaryKeyColumn = "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT";

// The statements that give a table written before keys were never reused the AUTOINCREMENT
// key: the table is copied, rows, keys and columns alike, into one declared so. None when
// it has it already, or when its definition is not one this store wrote.
Result<std::vector<std::string>> autoincrementRebuild(Database& database, const std::string& table)
{
    // The table's CREATE text is read from sqlite_master, so it can be checked and rewritten.
    auto statement = database.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!statement)
        return statement.error();
    statement->bindText(1, table);
    auto row = statement->step();
    if (!row)
        return row.error();
    // With no such table there is nothing to rebuild.
    if (*row != StepResult::Row)
        return std::vector<std::string> {};
    std::string definition = statement->textColumn(0);
    const std::string oldStart = "CREATE TABLE " + detail::quotedIdentifier(table) + " (Z_PK INTEGER PRIMARY KEY";
    // A rebuild happens only when the text begins with the plain Z_PK INTEGER PRIMARY KEY form
    // this store once wrote and is not already the AUTOINCREMENT form. Any other definition is
    // left alone.
    if (!definition.starts_with(oldStart) || definition.starts_with("CREATE TABLE " + detail::quotedIdentifier(table) + " (" + kPrimaryKeyColumn))
        return std::vector<std::string> {};
    const std::string copy = table + "_Z_COPY";
    // Only the opening prefix is replaced, so the copy keeps every later column definition in the
    // same order; the INSERT ... SELECT * below depends on that order.
    definition.replace(0, oldStart.size(), "CREATE TABLE " + detail::quotedIdentifier(copy) + " (" + kPrimaryKeyColumn);
    // Copy, drop, then rename. Dropping the table also drops its indexes; migrate's plan adds
    // CREATE INDEX IF NOT EXISTS statements after these, which bring the indexes back.
    return std::vector<std::string> {
        definition,
        "INSERT INTO " + detail::quotedIdentifier(copy) + " SELECT * FROM " + detail::quotedIdentifier(table),
        "DROP TABLE " + detail::quotedIdentifier(table),
        "ALTER TABLE " + detail::quotedIdentifier(copy) + " RENAME TO " + detail::quotedIdentifier(table),
    };
}

Result<std::set<std::string>> existingColumns(Database& database, const std::string& table)
{
    auto statement = database.prepare("SELECT name FROM pragma_table_info(?)");
    if (!statement)
        return statement.error();
    statement->bindText(1, table);
    std::set<std::string> columns;
    while (true) {
        auto step = statement->step();
        if (!step)
            return step.error();
        if (*step == StepResult::Done)
            break;
        columns.insert(statement->textColumn(0));
    }
    return columns;
}

} // namespace

Result<std::shared_ptr<PersistentStore>> PersistentStore::open(std::shared_ptr<const ManagedObjectModel> model, const std::filesystem::path& path)
{
    // Finalizing resolves destination and inverse pointers, and the column and bind code follows
    // those pointers.
    if (!model || !model->isFinalized())
        return Error(kStoreErrorDomain, 134000, "the model is not finalized");
    auto database = Database::open(path);
    if (!database)
        return database.error();
    std::shared_ptr<PersistentStore> store(new PersistentStore(std::move(model), path, std::move(*database)));

    {
        auto journal = store->m_database->prepare("PRAGMA journal_mode=WAL");
        if (!journal)
            return journal.error();
        auto step = journal->step();
        if (!step)
            return step.error();
        if (*step != StepResult::Row || journal->textColumn(0) != "wal")
            return Error(kStoreErrorDomain, 134030, "the store file cannot use write-ahead logging", Dictionary { { "path", Value(path.string()) } });
    }

    // prepareSql builds its statement text from the model alone; only once migrate() has succeeded
    // do the file's tables match that text.
    if (auto status = store->migrate(); !status)
        return status.error();
    store->prepareSql();
    return store;
}

PersistentStore::PersistentStore(std::shared_ptr<const ManagedObjectModel> model, std::filesystem::path path, std::unique_ptr<Database> database)
    : m_model(std::move(model))
    , m_path(std::move(path))
    , m_database(std::move(database))
{
}

Status PersistentStore::migrate()
{
    // Reads first without a lock: an up-to-date file (the usual case) costs no write.
    auto readVersion = [&]() -> Result<int> {
        // A file without Z_METADATA counts as version 0, like a new file, and so does a metadata
        // table with no modelVersion row.
        auto tables = existingColumns(*m_database, "Z_METADATA");
        if (!tables)
            return tables.error();
        if (tables->empty())
            return 0;
        auto statement = m_database->prepare("SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'modelVersion'");
        if (!statement)
            return statement.error();
        auto row = statement->step();
        if (!row)
            return row.error();
        return *row == StepResult::Row ? static_cast<int>(statement->integerColumn(0)) : 0;
    };
    // Builds the statements without running them, so the same planning can be done once without a
    // lock and once again under it.
    auto plan = [&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> statements;
        for (const auto& entity : m_model->entities()) {
            auto columns = existingColumns(*m_database, entity->name());
            if (!columns)
                return columns.error();
            const auto definitions = columnDefinitions(*entity);
            const auto names = columnNames(*entity);
            if (columns->empty()) {
                std::string create = "CREATE TABLE " + detail::quotedIdentifier(entity->name()) + " (" + kPrimaryKeyColumn;
                for (const auto& definition : definitions)
                    create += ", " + definition;
                statements.push_back(create + ")");
            } else {
                auto rebuild = autoincrementRebuild(*m_database, entity->name());
                if (!rebuild)
                    return rebuild.error();
                statements.insert(statements.end(), rebuild->begin(), rebuild->end());
                // Columns are only ever added; a column the model no longer names stays in the
                // table.
                for (std::size_t i = 0; i < names.size(); ++i) {
                    if (!columns->contains(names[i]))
                        statements.push_back("ALTER TABLE " + detail::quotedIdentifier(entity->name()) + " ADD COLUMN " + definitions[i]);
                }
            }
            for (const auto& relationship : entity->relationships()) {
                if (relationship.isToMany())
                    continue;
                // Indexes each to-one column, together with its order column when the relationship
                // carries order, for lookups by parent key.
                std::string index = "CREATE INDEX IF NOT EXISTS " + detail::quotedIdentifier(entity->name() + "_" + relationship.name) + " ON " + detail::quotedIdentifier(entity->name()) + " (" + detail::quotedIdentifier(relationship.name);
                if (relationship.carriesOrder())
                    index += ", " + detail::quotedIdentifier(orderColumn(relationship));
                statements.push_back(index + ")");
            }
        }
        return statements;
    };

    auto version = readVersion();
    if (!version)
        return version.error();
    // Kept from before any migration, so it still shows what the file held when it was opened.
    m_versionBeforeOpen = *version;
    // A file written by a newer model is refused before anything is written.
    if (*version > m_model->version()) {
        return Error(kStoreErrorDomain, kNewerModelErrorCode, "the store was written by a newer model version",
            Dictionary { { "storeVersion", Value(*version) }, { "modelVersion", Value(m_model->version()) }, { "path", Value(m_path.string()) } });
    }
    auto statements = plan();
    if (!statements)
        return statements.error();
    // Index creation is idempotent and cheap to skip when nothing else changed.
    bool needsChange = *version != m_model->version();
    // Index statements appear on every run, so on their own they do not call for a write. For
    // example, a file already at the model's version whose plan holds only CREATE INDEX statements
    // returns here without opening a transaction.
    for (const auto& statement : *statements)
        needsChange = needsChange || !statement.starts_with("CREATE INDEX");
    if (!needsChange)
        return success();

    // The write lock is taken before planning again, so no other process can change the tables
    // between the plan and its statements.
    if (auto status = beginTransaction(); !status)
        return status;
    auto apply = [&]() -> Status {
        // Another process may have migrated the file meanwhile; plan again under the lock.
        auto lockedStatements = plan();
        if (!lockedStatements)
            return lockedStatements.error();
        if (auto status = m_database->execute("CREATE TABLE IF NOT EXISTS Z_METADATA (Z_KEY TEXT PRIMARY KEY, Z_VALUE)"); !status)
            return status;
        for (const auto& statement : *lockedStatements) {
            if (auto status = m_database->execute(statement); !status)
                return status;
        }
        // The version is recorded last, in the same transaction; if any step fails, the rollback
        // keeps the old version, and the next open plans again.
        auto record = m_database->prepare("INSERT OR REPLACE INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES ('modelVersion', ?)");
        if (!record)
            return record.error();
        record->bindInteger(1, m_model->version());
        return record->execute();
    };
    // SQLite undoes schema changes on rollback too, so a failed migration leaves the file as it
    // was.
    if (auto status = apply(); !status) {
        rollback();
        return status;
    }
    return commit();
}

// The select list qualifies every column with t, so each query that uses selectColumns or
// faultColumns must give its table the alias t.
void PersistentStore::prepareSql()
{
    for (const auto& entity : m_model->entities()) {
        const auto names = columnNames(*entity);
        EntitySql sql;
        sql.select = "t.Z_PK";
        std::string insertColumns;
        std::string insertValues;
        for (const auto& name : names) {
            sql.select += ", t." + detail::quotedIdentifier(name);
            if (!insertColumns.empty()) {
                insertColumns += ", ";
                insertValues += ", ";
            }
            insertColumns += detail::quotedIdentifier(name);
            insertValues += "?";
        }
        const std::string table = detail::quotedIdentifier(entity->name());
        // Z_PK is left out: SQLite picks the row ID, so two connections never collide.
        sql.insert = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                   : "INSERT INTO " + table + " (" + insertColumns + ") VALUES (" + insertValues + ")";
        sql.remove = "DELETE FROM " + table + " WHERE Z_PK = ?";
        // Keyed by the model's own entity pointers; the at() lookups below throw for an entity
        // from another model.
        m_sql[entity.get()] = std::move(sql);
    }
}

const std::string& PersistentStore::selectColumns(const EntityDescription& entity) const
{
    return m_sql.at(&entity).select;
}

void PersistentStore::readRow(const Statement& statement, ManagedObject& object) const
{
    const EntityDescription& entity = object.entity();
    int column = 0;
    // Column 0 is Z_PK, as in selectColumns; attributes follow in declaration order and then the
    // relationship columns.
    object.m_primaryKey = statement.integerColumn(column++);
    // The values are rebuilt from scratch, so a reread row replaces everything the object held.
    object.m_values.clear();
    object.m_values.reserve(entity.attributes().size());
    for (const auto& attribute : entity.attributes())
        appendColumn(object.m_values, statement, column++, attribute.type);
    readRelationshipKeys(statement, column, object);
}

// Continues from the column the caller reached: first the to-one keys, then the order keys, each
// stored at its relationship's slot.
void PersistentStore::readRelationshipKeys(const Statement& statement, int column, ManagedObject& object)
{
    const EntityDescription& entity = object.entity();
    for (const auto& relationship : entity.relationships()) {
        if (!relationship.isToMany())
            object.m_toOne[relationship.slot] = statement.integerColumn(column++);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder())
            object.m_orderKeys[relationship.slot] = statement.integerColumn(column++);
    }
}

// Has the same shape as the full select list, but with only the chosen attributes; relationship
// keys and order keys are always read in full.
std::string PersistentStore::faultColumns(const EntityDescription& entity, const std::vector<std::size_t>& attributes) const
{
    std::string columns = "t.Z_PK";
    for (const std::size_t index : attributes)
        columns += ", t." + detail::quotedIdentifier(entity.attributes()[index].name);
    for (const auto& relationship : entity.relationships()) {
        if (!relationship.isToMany())
            columns += ", t." + detail::quotedIdentifier(relationship.name);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder())
            columns += ", t." + detail::quotedIdentifier(orderColumn(relationship));
    }
    return columns;
}

// The attribute indexes must be the same list, in the same order, as the one given to
// faultColumns. The values are appended as index and value pairs and are not cleared first.
void PersistentStore::readFaultRow(const Statement& statement, ManagedObject& object, const std::vector<std::size_t>& attributes) const
{
    const EntityDescription& entity = object.entity();
    int column = 0;
    object.m_primaryKey = statement.integerColumn(column++);
    object.m_fault = true;
    object.m_faultValues.reserve(attributes.size());
    for (const std::size_t index : attributes)
        object.m_faultValues.emplace_back(index, columnValue(statement, column++, entity.attributes()[index].type));
    readRelationshipKeys(statement, column, object);
}

// Parameters start at the given index, in insert column order, and the next free index is
// returned. Each to-one key goes through resolveKey so a temporary key can be replaced by the
// stored one; a resolved 0 is written as NULL.
int PersistentStore::bindRow(Statement& statement, const ManagedObject& object, int parameter, const KeyResolver& resolveKey)
{
    const EntityDescription& entity = object.entity();
    for (const auto& value : object.m_values)
        statement.bindValue(parameter++, value);
    for (const auto& relationship : entity.relationships()) {
        if (relationship.isToMany())
            continue;
        const std::int64_t key = resolveKey(*relationship.destination, object.m_toOne[relationship.slot]);
        if (key)
            statement.bindInteger(parameter++, key);
        else
            statement.bindNull(parameter++);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder())
            statement.bindInteger(parameter++, object.m_orderKeys[relationship.slot]);
    }
    return parameter;
}

Result<std::int64_t> PersistentStore::insertRow(const ManagedObject& object, const KeyResolver& resolveKey)
{
    // The insert text is fixed per entity, so the cached statement is reused for every row of that
    // entity.
    auto statement = m_database->cachedStatement(m_sql.at(&object.entity()).insert);
    if (!statement)
        return statement.error();
    bindRow(**statement, object, 1, resolveKey);
    if (auto status = (*statement)->execute(); !status)
        return status.error();
    // The new row's key is the one SQLite chose, read back from the connection straight after the
    // insert.
    return m_database->lastInsertRowId();
}

Result<bool> PersistentStore::updateRow(const ManagedObject& object, const ColumnMask& mask, const KeyResolver& resolveKey)
{
    const EntityDescription& entity = object.entity();
    std::string assignments;
    // Only columns set in the mask are assigned, so columns changed by other connections and not
    // here keep their values in the file.
    auto assign = [&](const std::string& column) {
        if (!assignments.empty())
            assignments += ", ";
        assignments += detail::quotedIdentifier(column) + " = ?";
    };
    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
        if (mask.attributes[i])
            assign(entity.attributes()[i].name);
    }
    for (const auto& relationship : entity.relationships()) {
        if (!relationship.isToMany() && mask.toOne[relationship.slot])
            assign(relationship.name);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder() && mask.orderKeys[relationship.slot])
            assign(orderColumn(relationship));
    }
    // An empty mask reports success without touching the file.
    if (assignments.empty())
        return true;
    // One statement per set of columns; a context changes few distinct sets.
    auto statement = m_database->cachedStatement("UPDATE " + detail::quotedIdentifier(entity.name()) + " SET " + assignments + " WHERE Z_PK = ?");
    if (!statement)
        return statement.error();
    Statement& s = **statement;
    int parameter = 1;
    for (std::size_t i = 0; i < entity.attributes().size(); ++i) {
        if (mask.attributes[i])
            s.bindValue(parameter++, object.m_values[i]);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.isToMany() || !mask.toOne[relationship.slot])
            continue;
        const std::int64_t key = resolveKey(*relationship.destination, object.m_toOne[relationship.slot]);
        if (key)
            s.bindInteger(parameter++, key);
        else
            s.bindNull(parameter++);
    }
    for (const auto& relationship : entity.relationships()) {
        if (relationship.carriesOrder() && mask.orderKeys[relationship.slot])
            s.bindInteger(parameter++, object.m_orderKeys[relationship.slot]);
    }
    // An object inserted in this same transaction is found by the key SQLite gave it.
    s.bindInteger(parameter, resolveKey(entity, object.m_primaryKey));
    if (auto status = s.execute(); !status)
        return status.error();
    // Counts the rows the UPDATE matched, so false means no row has that key any longer, for
    // example because another connection deleted it.
    return m_database->changes() > 0;
}

Status PersistentStore::deleteRow(const ManagedObject& object)
{
    auto statement = m_database->cachedStatement(m_sql.at(&object.entity()).remove);
    if (!statement)
        return statement.error();
    (*statement)->bindInteger(1, object.m_primaryKey);
    return (*statement)->execute();
}

Result<std::int64_t> PersistentStore::largestOrderKey(const RelationshipDescription& toOne, std::int64_t parentKey)
{
    // Looks in the table of the entity that holds the to-one column (the destination of its
    // to-many inverse) for the largest position among the rows pointing at the parent.
    const std::string sql = "SELECT max(" + detail::quotedIdentifier(orderColumn(toOne)) + ") FROM " + detail::quotedIdentifier(toOne.inverse->destinationName) + " WHERE " + detail::quotedIdentifier(toOne.name) + " = ?";
    auto statement = m_database->cachedStatement(sql);
    if (!statement)
        return statement.error();
    (*statement)->bindInteger(1, parentKey);
    auto row = (*statement)->step();
    if (!row)
        return row.error();
    // max() over no rows gives NULL, which becomes -1.
    const bool none = (*statement)->isNull(0);
    const std::int64_t largest = none ? -1 : (*statement)->integerColumn(0);
    (*statement)->reset();
    return largest;
}

// An immediate begin takes the write lock at the start, so waiting for another writer happens here
// and not halfway through the writes.
Status PersistentStore::beginTransaction() { return m_database->beginImmediate(); }
Status PersistentStore::commit() { return m_database->execute("COMMIT"); }
void PersistentStore::rollback()
{
    // SQLite ends a transaction by itself after some errors (a full disk); then there is
    // nothing to roll back.
    if (!m_database->inTransaction())
        return;
    // A failed rollback is only logged, since the caller is already handling an earlier error.
    if (auto status = m_database->execute("ROLLBACK"); !status)
        logLine("Cannot roll back a store transaction: " + status.error().localizedDescription());
}

} // namespace platform
