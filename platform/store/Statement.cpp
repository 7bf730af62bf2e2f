/*
 * Wraps one prepared SQLite statement. The bind calls feed noteBinding, which keeps the first
 * failing result code, and step() reports that code as an Error before running anything. step()
 * maps SQLite's row and done codes to StepResult. Every other code becomes an Error carrying the
 * connection's extended code, its message and the statement's SQL under "sql". reset() rewinds the
 * statement and clears both the bindings and the remembered failure, so it can be bound and run
 * again.
 */
#include "platform/store/Statement.h"

#include "platform/store/Database.h"
#include "platform/store/detail/StoreValues.h"

#include <sqlite3.h>

#include <chrono>
#include <utility>

namespace platform {

Statement::Statement(sqlite3* database, sqlite3_stmt* statement)
    : m_database(database)
    , m_statement(statement)
{
}

Statement::~Statement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_bindingError(std::exchange(other.m_bindingError, 0))
{
}

// Finalizes the statement it holds before taking the other's; the self-check keeps it from
// finalizing a statement it would then keep.
Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_database = std::exchange(other.m_database, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_bindingError = std::exchange(other.m_bindingError, 0);
    }
    return *this;
}

// Only the first failure is kept, so a later binding that fails for a follow-on reason does not
// hide the cause; reset() clears it.
void Statement::noteBinding(int rc)
{
    if (rc != SQLITE_OK && m_bindingError == SQLITE_OK)
        m_bindingError = rc;
}

void Statement::bindNull(int index) { noteBinding(sqlite3_bind_null(m_statement, index)); }
void Statement::bindInteger(int index, std::int64_t value) { noteBinding(sqlite3_bind_int64(m_statement, index, value)); }
void Statement::bindDouble(int index, double value) { noteBinding(sqlite3_bind_double(m_statement, index, value)); }

void Statement::bindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call; the
    // explicit length keeps embedded zero bytes.
    noteBinding(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindValue(int index, const Value& value)
{
    switch (value.type()) {
    case Value::Type::None:
        bindNull(index);
        break;
    case Value::Type::Boolean:
    case Value::Type::Integer:
        bindInteger(index, value.integerValue());
        break;
    case Value::Type::Real:
        bindDouble(index, value.doubleValue());
        break;
    case Value::Type::String:
        bindText(index, *value.asString());
        break;
    case Value::Type::Date: {
        // A date becomes a REAL of seconds: 1.5 s after 1970 binds as 1.5, the same number
        // compareValues uses in memory.
        bindDouble(index, detail::dateToSeconds(*value.asDate()));
        break;
    }
    case Value::Type::Data: {
        const Data& data = *value.asData();
        noteBinding(sqlite3_bind_blob64(m_statement, index, data.data(), data.size(), SQLITE_TRANSIENT));
        break;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary:
        // The store's attribute types never hold collections.
        bindNull(index);
        break;
    }
}

Result<StepResult> Statement::step()
{
    if (m_bindingError != SQLITE_OK) {
        // The failed binding is reported without stepping, so the statement stays unexecuted; the
        // code is the binding's own, not the connection's.
        std::string sql = sqlite3_sql(m_statement) ? sqlite3_sql(m_statement) : "";
        return Error(kStoreErrorDomain, m_bindingError, std::string("cannot bind a parameter: ") + sqlite3_errstr(m_bindingError), Dictionary { { "sql", Value(sql) } });
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    if (rc == SQLITE_DONE)
        return StepResult::Done;
    return lastError();
}

Status Statement::execute()
{
    // Only one step is taken, and a Row result also counts as success.
    auto result = step();
    if (!result)
        return result.error();
    return success();
}

void Statement::reset()
{
    // sqlite3_reset repeats the last step's error, which step() has reported already.
    (void)sqlite3_reset(m_statement);
    (void)sqlite3_clear_bindings(m_statement);
    m_bindingError = SQLITE_OK;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
std::int64_t Statement::integerColumn(int column) const { return sqlite3_column_int64(m_statement, column); }
double Statement::doubleColumn(int column) const { return sqlite3_column_double(m_statement, column); }

std::string Statement::textColumn(int column) const
{
    // column_text is called before column_bytes so the count is that of the UTF-8 text; a NULL
    // column gives an empty string, so only isNull tells it from "".
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

// The value is SQLite's "unprotected" kind, which is only unsafe across threads; a
// statement is used from one thread.
Statement::Column Statement::column(int column) const { return Column(sqlite3_column_value(m_statement, column)); }

bool Statement::Column::isNull() const { return sqlite3_value_type(m_value) == SQLITE_NULL; }
std::int64_t Statement::Column::integer() const { return sqlite3_value_int64(m_value); }
double Statement::Column::real() const { return sqlite3_value_double(m_value); }

std::string Statement::Column::text() const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(m_value));
    if (!text)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(m_value)));
}

Error Statement::lastError() const
{
    // Reads the connection's latest error, so it must run right after the failing call on that
    // connection.
    const int code = sqlite3_extended_errcode(m_database);
    std::string sql = sqlite3_sql(m_statement) ? sqlite3_sql(m_statement) : "";
    return Error(kStoreErrorDomain, code, sqlite3_errmsg(m_database), Dictionary { { "sql", Value(sql) } });
}

} // namespace platform
