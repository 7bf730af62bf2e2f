#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What to fetch: the objects of one entity that match the predicate (all of them when
// there is none), in the order of the sort descriptors, at most fetchLimit of them
// (0: no limit). With returnsObjectsAsFaults, rows not yet in the context arrive as
// faults: only their keys, relationships and sort values are read, the rest on first read.
struct FetchRequest {
    FetchRequest() = default;
    FetchRequest(std::string entity, std::optional<Predicate> filter = std::nullopt, std::vector<SortDescriptor> sort = {}, std::size_t limit = 0)
        : entityName(std::move(entity))
        , predicate(std::move(filter))
        , sortDescriptors(std::move(sort))
        , fetchLimit(limit)
    {
    }

    std::string entityName;
    std::optional<Predicate> predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::size_t fetchLimit { 0 };
    bool returnsObjectsAsFaults { false };
};

} // namespace platform
