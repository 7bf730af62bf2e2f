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
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_database = std::exchange(other.m_database, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void Statement::bindNull(int index) { sqlite3_bind_null(m_statement, index); }
void Statement::bindInteger(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
void Statement::bindDouble(int index, double value) { sqlite3_bind_double(m_statement, index, value); }

void Statement::bindText(int index, std::string_view text)
{
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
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
        bindDouble(index, detail::dateToSeconds(*value.asDate()));
        break;
    }
    case Value::Type::Data: {
        const Data& data = *value.asData();
        sqlite3_bind_blob(m_statement, index, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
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
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    if (rc == SQLITE_DONE)
        return StepResult::Done;
    return lastError();
}

Status Statement::execute()
{
    auto result = step();
    if (!result)
        return result.error();
    return success();
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
std::int64_t Statement::integerColumn(int column) const { return sqlite3_column_int64(m_statement, column); }
double Statement::doubleColumn(int column) const { return sqlite3_column_double(m_statement, column); }

std::string Statement::textColumn(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

Error Statement::lastError() const
{
    const int code = sqlite3_extended_errcode(m_database);
    std::string sql = sqlite3_sql(m_statement) ? sqlite3_sql(m_statement) : "";
    return Error(kStoreErrorDomain, code, sqlite3_errmsg(m_database), Dictionary { { "sql", Value(sql) } });
}

} // namespace platform
