#pragma once

#include "platform/foundation/Value.h"
#include "platform/store/SortDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class ManagedObject;
class EntityDescription;
}

namespace platform::detail {

// The attributes an object sorts by, resolved once per request.
struct SortSpec {
    std::vector<std::size_t> attributes;
    std::vector<SortOrder> orders;
};

// A copy of an object's sort values; live lists keep one per row so they can find where
// an object was after its values have changed.
struct SortKey {
    std::vector<Value> values;
    std::int64_t primaryKey { 0 };
    bool operator==(const SortKey&) const = default;
};

SortKey makeSortKey(const ManagedObject&, const SortSpec&);
// Negative, zero or positive; ties on every value are broken by primary key.
int compareSortKeys(const SortKey&, const SortKey&, const SortSpec&);
int compareObjects(const ManagedObject&, const ManagedObject&, const SortSpec&);

} // namespace platform::detail
