#pragma once

#include "platform/foundation/Value.h"

namespace platform::detail {

// Dates are kept to the microsecond and stored as seconds since 1970 in a REAL column;
// at that precision the conversion is exact both ways, so a comparison made by SQLite
// and the same comparison made in memory always agree.
Date truncateToMicroseconds(Date);
double dateToSeconds(Date);
Date secondsToDate(double);

// The order of values in sorts, the same as SQLite's for one column: none first, then
// numbers (compared as numbers, dates by time), then strings compared bytewise.
int compareValues(const Value&, const Value&);
// Equality as SQLite's IS: numbers compare numerically, none equals only none.
bool valuesEqual(const Value&, const Value&);

} // namespace platform::detail
