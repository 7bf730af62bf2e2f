#pragma once

#include <string>
#include <string_view>

namespace platform {

// Folds UTF-8 text for case- and diacritic-insensitive matching ("contains[cd]"):
// decomposes it, drops the combining marks and folds the case, so "Crème" and "CREME"
// fold alike. Invalid UTF-8 sequences become U+FFFD. Thread-safe.
std::string foldForSearch(std::string_view);

// Name of the SQL function that applies foldForSearch inside queries of a store
// connection, so a filter in SQL and the same filter in memory agree.
inline constexpr const char* kFoldSqlFunction = "platform_fold";

} // namespace platform
