/*
 * Wraps one SQLite connection. open() turns on extended result codes, sets a busy timeout and
 * registers the search-folding SQL function. Later calls run SQL either ad hoc through prepare and
 * execute, or through a cache keyed by SQL text whose statements are reset each time they are
 * handed out. Failures become Error values in kStoreErrorDomain that carry the extended code and
 * the SQL or a context string. Write transactions start through beginImmediate, which keeps
 * retrying past the busy timeout.
 */
#include "platform/store/Database.h"

#include "platform/foundation/Log.h"
#include "platform/store/TextFolding.h"

#include <sqlite3.h>

namespace platform {

namespace {

// Registered with one argument. A NULL argument stays NULL, and any other value is read as UTF-8
// text and folded. SQLITE_TRANSIENT makes SQLite copy the result before folded is destroyed.
void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int length = sqlite3_value_bytes(arguments[0]);
    // The length is read after sqlite3_value_text, so it measures that text conversion. A null
    // text pointer folds as empty text.
    const std::string folded = foldForSearch(std::string_view(text ? text : "", static_cast<std::size_t>(length)));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& path)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The Database is built before rc is checked, so a handle SQLite returns on failure still gets
    // closed by the destructor. When there is no handle at all, lastError reports SQLITE_CANTOPEN.
    std::unique_ptr<Database> database(new Database(handle));
    if (rc != SQLITE_OK)
        return database->lastError("open " + path.string());
    if (sqlite3_extended_result_codes(handle, 1) != SQLITE_OK)
        return database->lastError("extended result codes");
    // Another process (the command line next to the application) may hold the write lock.
    if (auto status = database->setBusyTimeout(kDefaultBusyTimeout); !status)
        return status.error();
    // SQLITE_DETERMINISTIC tells SQLite that equal input always folds to equal output, which lets
    // the function appear in indexed expressions.
    if (sqlite3_create_function(handle, kFoldSqlFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction, nullptr, nullptr) != SQLITE_OK)
        return database->lastError(std::string("create function ") + kFoldSqlFunction);
    return database;
}

Database::Database(sqlite3* handle)
    : m_database(handle)
{
}

Database::~Database()
{
    // Statements must be finalized before the connection can close; one still held
    // elsewhere keeps the connection open until it is finalized too.
    m_statements.clear();
    if (m_database && sqlite3_close_v2(m_database) != SQLITE_OK)
        logLine(std::string("Cannot close the store: ") + sqlite3_errmsg(m_database));
}

Result<Statement> Database::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        return lastError(sql);
    return Statement(m_database, statement);
}

Result<Statement*> Database::cachedStatement(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto prepared = prepare(sql);
        if (!prepared)
            return prepared.error();
        // The key is the exact SQL text, so two spellings of one query get two statements. The
        // returned pointer stays valid across later insertions, because unordered_map does not
        // move its elements on rehash.
        it = m_statements.emplace(sql, std::move(*prepared)).first;
    }
    // Reset on every hand-out, so a caller that stopped mid-step still gets the statement from its
    // start.
    it->second.reset();
    return &it->second;
}

Status Database::execute(std::string_view sql)
{
    char* message = nullptr;
    // sqlite3_exec needs NUL-terminated text, hence the copy of the string_view.
    const int rc = sqlite3_exec(m_database, std::string(sql).c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return Error(kStoreErrorDomain, sqlite3_extended_errcode(m_database), text, Dictionary { { "sql", Value(std::string(sql)) } });
    }
    return success();
}

Status Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    if (sqlite3_busy_timeout(m_database, static_cast<int>(timeout.count())) != SQLITE_OK)
        return lastError("busy timeout");
    return success();
}

Status Database::beginImmediate()
{
    bool logged = false;
    while (true) {
        auto status = execute("BEGIN IMMEDIATE");
        // The mask keeps the primary code, so extended busy codes count too: SQLITE_BUSY_SNAPSHOT
        // (517) & 0xff is 5, SQLITE_BUSY. Any other error returns at once, and there is no limit
        // on rounds.
        if (status || (status.error().code() & 0xff) != SQLITE_BUSY)
            return status;
        // The busy timeout has passed and another connection still writes: a long save
        // elsewhere is no reason to give up, so wait another round.
        if (!logged) {
            logLine("The store is busy: another connection is saving; waiting for it");
            logged = true;
        }
        if (m_busyObserver)
            m_busyObserver();
    }
}

Result<std::int64_t> Database::dataVersion()
{
    auto statement = cachedStatement("PRAGMA data_version");
    if (!statement)
        return statement.error();
    auto row = (*statement)->step();
    if (!row)
        return row.error();
    if (*row != StepResult::Row)
        return Error(kStoreErrorDomain, SQLITE_ERROR, "PRAGMA data_version gave no row");
    const std::int64_t version = (*statement)->integerColumn(0);
    (*statement)->reset();
    return version;
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(m_database) == 0; }
std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_database); }
std::int64_t Database::changes() const { return sqlite3_changes64(m_database); }

Error Database::lastError(std::string_view context) const
{
    const int code = m_database ? sqlite3_extended_errcode(m_database) : SQLITE_CANTOPEN;
    const char* message = m_database ? sqlite3_errmsg(m_database) : sqlite3_errstr(code);
    return Error(kStoreErrorDomain, code, message, Dictionary { { "context", Value(std::string(context)) } });
}

} // namespace platform
