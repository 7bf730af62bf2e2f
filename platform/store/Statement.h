#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform {

enum class StepResult { Row, Done };

// One prepared SQLite statement. Owns the sqlite3_stmt; the database must outlive it.
// Values are always bound as parameters, never spliced into the SQL text.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3*, sqlite3_stmt*);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement; }

    // Parameters count from 1, as in SQLite. A binding that fails (a bad index, no
    // memory) is remembered, and the next step() reports it instead of running.
    void bindNull(int index);
    void bindInteger(int index, std::int64_t);
    void bindDouble(int index, double);
    void bindText(int index, std::string_view);
    // Binds a platform value by its type: dates as seconds since 1970, booleans as 0/1.
    void bindValue(int index, const Value&);

    Result<StepResult> step();
    // Steps once and expects no row (for statements that change the database).
    Status execute();
    // Ready to run again, with no bindings.
    void reset();

    bool isNull(int column) const;
    std::int64_t integerColumn(int column) const;
    double doubleColumn(int column) const;
    std::string textColumn(int column) const;

    // One column of the current row, read like the calls above but looked up once (each
    // of those looks the column up again). Valid until the next step or reset.
    class Column {
    public:
        bool isNull() const;
        std::int64_t integer() const;
        double real() const;
        std::string text() const;

    private:
        friend class Statement;
        explicit Column(sqlite3_value* value)
            : m_value(value)
        {
        }
        sqlite3_value* m_value;
    };
    Column column(int column) const;

private:
    Error lastError() const;
    void noteBinding(int rc);

    sqlite3* m_database { nullptr };
    sqlite3_stmt* m_statement { nullptr };
    int m_bindingError { 0 }; // the first failed binding since the last reset
};

} // namespace platform
