#pragma once

#include <string>

namespace platform {

enum class SortOrder { Ascending, Descending };

// Sorts fetched objects by one attribute. Objects that tie on every descriptor are
// ordered by primary key, so a sort is always total and a live list stays stable.
struct SortDescriptor {
    std::string key;
    SortOrder order { SortOrder::Ascending };
};

} // namespace platform
