#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/Statement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace platform {

// The error domain of the store; codes are SQLite's result codes or the store's own below.
inline constexpr const char* kStoreErrorDomain = "PlatformStoreErrorDomain";

// One SQLite connection. Owns the sqlite3 handle and a cache of prepared statements,
// which are finalized before the connection closes. Used from one thread.
class Database {
public:
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path&);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Result<Statement> prepare(std::string_view sql);
    // A statement kept for reuse, reset and with its bindings cleared. Valid until the
    // database closes; callers must not keep it across another cachedStatement() of the
    // same text.
    Result<Statement*> cachedStatement(const std::string& sql);
    // Runs one or more statements without parameters.
    Status execute(std::string_view sql);

    std::int64_t lastInsertRowId() const;
    sqlite3* handle() const { return m_database; }

    Error lastError(std::string_view context) const;

private:
    explicit Database(sqlite3*);

    sqlite3* m_database { nullptr };
    std::unordered_map<std::string, Statement> m_statements;
};

} // namespace platform
