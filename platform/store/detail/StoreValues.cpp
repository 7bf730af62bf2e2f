/*
 * Gives stored values one order and one equality. rank groups values into none, numbers with
 * dates, strings, and everything else. Only values of the same rank are compared by content.
 */
#include "platform/store/detail/StoreValues.h"

#include <chrono>
#include <cmath>

namespace platform::detail {

namespace {

int rank(const Value& value)
{
    switch (value.type()) {
    case Value::Type::None:
        return 0;
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Date:
        return 1;
    case Value::Type::String:
        return 2;
    default:
        return 3;
    }
}

double numberOf(const Value& value)
{
    if (const Date* date = value.asDate())
        return dateToSeconds(*date);
    return value.doubleValue();
}

bool isExactInteger(const Value& value)
{
    return value.type() == Value::Type::Integer || value.type() == Value::Type::Boolean;
}

} // namespace

Date truncateToMicroseconds(Date date)
{
    // duration_cast truncates toward zero, so a date before 1970 moves forward to the microsecond.
    return Date(std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()));
}

double dateToSeconds(Date date)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count();
    return static_cast<double>(micros) / 1e6;
}

Date secondsToDate(double seconds)
{
    // Rounds to the nearest microsecond, so 1.5 gives back 1500000 microseconds.
    return Date(std::chrono::microseconds(std::llround(seconds * 1e6)));
}

int compareValues(const Value& a, const Value& b)
{
    const int rankA = rank(a);
    const int rankB = rank(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    if (rankA == 1) {
        // Integers and booleans compare exactly as int64; a real or date in the pair sends both
        // through double, so Integer 2 and Real 2.0 are equal.
        if (isExactInteger(a) && isExactInteger(b)) {
            const auto x = a.integerValue();
            const auto y = b.integerValue();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = numberOf(a);
        const double y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (rankA == 2) {
        const int c = a.asString()->compare(*b.asString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

bool valuesEqual(const Value& a, const Value& b)
{
    // Values of different rank are never equal, so None differs from Integer 0; rank 3 values, all
    // equal to compareValues, use Value's own ==.
    if (rank(a) != rank(b) || rank(a) == 3)
        return rank(a) == rank(b) && a == b;
    return compareValues(a, b) == 0;
}

} // namespace platform::detail
