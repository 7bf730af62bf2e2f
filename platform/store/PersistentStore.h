#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/Database.h"
#include "platform/store/ManagedObjectModel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class ManagedObject;
struct ColumnMask;

// The SQLite file behind a context: one table per entity (the primary key Z_PK, a
// column per attribute, a key column per to-one relationship and a position column
// when its inverse is ordered) and a Z_METADATA table with the model version. Opening
// migrates an older file in place: missing tables and columns are added, nothing is
// dropped. The file uses write-ahead logging, so a crash leaves the last committed state
// and readers never wait for a writer. Primary keys are SQLite's own row IDs, handed out
// at insert and never twice (AUTOINCREMENT; older files are given it when opened), so
// connections in several processes can insert into one file, and a key another process
// still holds for a deleted row never names a new one.
//
// One connection, used from one thread.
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

    // "t.Z_PK, t.a, t.b, ..." in the order readRow() expects.
    const std::string& selectColumns(const EntityDescription&) const;
    // Fills a fresh object from the current row, starting at the given column.
    void readRow(const Statement&, ManagedObject&) const;
    // "t.Z_PK, t.<the attributes given>, <the relationship columns>": what a fault reads.
    std::string faultColumns(const EntityDescription&, const std::vector<std::size_t>& attributes) const;
    // Makes a fresh object a fault from the current row of a faultColumns() select.
    void readFaultRow(const Statement&, ManagedObject&, const std::vector<std::size_t>& attributes) const;
    // The to-one keys and list positions that follow the values from that column on.
    static void readRelationshipKeys(const Statement&, int column, ManagedObject&);

    // The key a row has in the file, given its entity and the key its object holds (for a
    // row or a to-one relationship's target); 0 stores none.
    using KeyResolver = std::function<std::int64_t(const EntityDescription&, std::int64_t)>;

    // Inserts the object's row and gives the key SQLite chose for it.
    Result<std::int64_t> insertRow(const ManagedObject&, const KeyResolver&);
    // Writes the columns of the mask only, so that columns another connection changed
    // meanwhile keep their values. Gives whether the row was still there.
    Result<bool> updateRow(const ManagedObject&, const ColumnMask&, const KeyResolver&);
    Status deleteRow(const ManagedObject&);
    // The largest position stored for the children of one parent in an ordered to-many
    // (the relationship given is the children's to-one); -1 when there are none.
    Result<std::int64_t> largestOrderKey(const RelationshipDescription& toOne, std::int64_t parentKey);

    // A write transaction; waits for other connections' writes to end (Database::beginImmediate).
    Status beginTransaction();
    Status commit();
    void rollback();
    // Changes whenever another connection has committed since the previous call.
    Result<std::int64_t> dataVersion() { return m_database->dataVersion(); }

    static std::string orderColumn(const RelationshipDescription& toOne) { return "Z_FOK_" + toOne.name; }

private:
    struct EntitySql {
        std::string select;
        std::string insert;
        std::string remove;
    };

    PersistentStore(std::shared_ptr<const ManagedObjectModel>, std::filesystem::path, std::unique_ptr<Database>);
    Status migrate();
    void prepareSql();
    // Binds the row's columns from the given parameter on; returns the next parameter.
    int bindRow(Statement&, const ManagedObject&, int firstParameter, const KeyResolver&);

    std::shared_ptr<const ManagedObjectModel> m_model;
    std::filesystem::path m_path;
    std::unique_ptr<Database> m_database;
    int m_versionBeforeOpen { 0 };
    std::unordered_map<const EntityDescription*, EntitySql> m_sql;
};

} // namespace platform
