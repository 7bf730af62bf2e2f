#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/Database.h"
#include "platform/store/ManagedObjectModel.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

class ManagedObject;

// The SQLite file behind a context: one table per entity (the primary key Z_PK, a
// column per attribute, a key column per to-one relationship and a position column
// when its inverse is ordered) and a Z_METADATA table with the model version. Opening
// migrates an older file in place: missing tables and columns are added, nothing is
// dropped. The file uses write-ahead logging, so a crash leaves the last committed state.
class PersistentStore {
public:
    // Refuses a file written by a newer model version than the given one.
    static Result<std::shared_ptr<PersistentStore>> open(std::shared_ptr<const ManagedObjectModel>, const std::filesystem::path&);

    const ManagedObjectModel& model() const { return *m_model; }
    const std::shared_ptr<const ManagedObjectModel>& sharedModel() const { return m_model; }
    const std::filesystem::path& path() const { return m_path; }
    Database& database() { return *m_database; }
    // The model version the file carried before this open (0 for a new file).
    int versionBeforeOpen() const { return m_versionBeforeOpen; }
    std::int64_t largestPrimaryKey(const EntityDescription&) const;

    // "t.Z_PK, t.a, t.b, ..." in the order readRow() expects.
    const std::string& selectColumns(const EntityDescription&) const;
    // Fills a fresh object from the current row, starting at the given column.
    void readRow(const Statement&, ManagedObject&) const;

    Status insertRow(const ManagedObject&);
    Status updateRow(const ManagedObject&);
    Status deleteRow(const ManagedObject&);
    // The largest position stored for the children of one parent in an ordered to-many
    // (the relationship given is the children's to-one); -1 when there are none.
    Result<std::int64_t> largestOrderKey(const RelationshipDescription& toOne, std::int64_t parentKey);

    Status beginTransaction();
    Status commit();
    void rollback();

    static std::string orderColumn(const RelationshipDescription& toOne) { return "Z_FOK_" + toOne.name; }

private:
    struct EntitySql {
        std::string select;
        std::string insert;
        std::string update;
        std::string remove;
    };

    PersistentStore(std::shared_ptr<const ManagedObjectModel>, std::filesystem::path, std::unique_ptr<Database>);
    Status migrate();
    void prepareSql();
    // Binds the row's columns from the given parameter on; returns the next parameter.
    int bindRow(Statement&, const ManagedObject&, int firstParameter);

    std::shared_ptr<const ManagedObjectModel> m_model;
    std::filesystem::path m_path;
    std::unique_ptr<Database> m_database;
    int m_versionBeforeOpen { 0 };
    std::unordered_map<const EntityDescription*, EntitySql> m_sql;
    std::unordered_map<const EntityDescription*, std::int64_t> m_largestKeys;
};

} // namespace platform
