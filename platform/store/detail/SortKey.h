#pragma once

#include "platform/foundation/Value.h"
#include "platform/store/SortDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
// an object was after its values have changed. Ties are broken by the object's primary
// key as it is now: a new object's key changes when it is saved, but never its place
// among the objects its context holds.
struct SortKey {
    std::vector<Value> values;
    const ManagedObject* object { nullptr };
    bool operator==(const SortKey&) const = default;
};

SortKey makeSortKey(const ManagedObject&, const SortSpec&);
// Negative, zero or positive; ties on every value are broken by primary key (and, for a
// deleted row whose key SQLite gave again, by the object).
int compareSortKeys(const SortKey&, const SortKey&, const SortSpec&);
int compareObjects(const ManagedObject&, const ManagedObject&, const SortSpec&);
// Sorts in compareObjects' order. When the first attribute holds numbers or dates (as
// the large lists' do), each object's value is read out once, not at every comparison.
void sortObjects(std::vector<std::shared_ptr<ManagedObject>>&, const SortSpec&);

} // namespace platform::detail
