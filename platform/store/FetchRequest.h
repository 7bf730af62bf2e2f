#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What to fetch: the objects of one entity that match the predicate (all of them when
// there is none), in the order of the sort descriptors, at most fetchLimit of them
// (0: no limit).
struct FetchRequest {
    std::string entityName;
    std::optional<Predicate> predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::size_t fetchLimit { 0 };
};

} // namespace platform
