#pragma once

#include "platform/foundation/Result.h"
#include "platform/store/Statement.h"

#include <chrono>
#include <filesystem>
#include <functional>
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
//
// Other connections, in this process or another, may use the same file at the same time:
// a connection waits for their write lock (the busy timeout) instead of failing at once.
class Database {
public:
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout { 5000 };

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

    // Starts a write transaction, waiting for as long as another connection holds the
    // write lock: one connection's long save must never make another's fail. Each round
    // of waiting that ends with the lock still taken is logged once per transaction and
    // told to the busy observer.
    Status beginImmediate();
    // How long SQLite itself waits for a lock before a round of beginImmediate() ends.
    Status setBusyTimeout(std::chrono::milliseconds);
    void setBusyObserverForTesting(std::function<void()> observer) { m_busyObserver = std::move(observer); }

    // Changes whenever another connection has committed since the previous call.
    Result<std::int64_t> dataVersion();

    bool inTransaction() const;
    std::int64_t lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    sqlite3* handle() const { return m_database; }

    Error lastError(std::string_view context) const;

private:
    explicit Database(sqlite3*);

    sqlite3* m_database { nullptr };
    std::unordered_map<std::string, Statement> m_statements;
    std::function<void()> m_busyObserver;
};

} // namespace platform
