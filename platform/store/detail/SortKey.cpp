#include "platform/store/detail/SortKey.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/detail/StoreValues.h"

#include <functional>

namespace platform::detail {

SortKey makeSortKey(const ManagedObject& object, const SortSpec& spec)
{
    SortKey key;
    key.values.reserve(spec.attributes.size());
    for (const std::size_t attribute : spec.attributes)
        key.values.push_back(object.value(attribute));
    key.object = &object;
    return key;
}

int compareSortKeys(const SortKey& a, const SortKey& b, const SortSpec& spec)
{
    for (std::size_t i = 0; i < spec.attributes.size(); ++i) {
        const int c = compareValues(a.values[i], b.values[i]);
        if (c != 0)
            return spec.orders[i] == SortOrder::Ascending ? c : -c;
    }
    const std::int64_t keyA = a.object->primaryKey();
    const std::int64_t keyB = b.object->primaryKey();
    if (keyA != keyB)
        return keyA < keyB ? -1 : 1;
    return std::less<const ManagedObject*>()(a.object, b.object) ? -1 : (a.object == b.object ? 0 : 1);
}

int compareObjects(const ManagedObject& a, const ManagedObject& b, const SortSpec& spec)
{
    for (std::size_t i = 0; i < spec.attributes.size(); ++i) {
        const int c = compareValues(a.value(spec.attributes[i]), b.value(spec.attributes[i]));
        if (c != 0)
            return spec.orders[i] == SortOrder::Ascending ? c : -c;
    }
    return a.primaryKey() < b.primaryKey() ? -1 : (a.primaryKey() > b.primaryKey() ? 1 : 0);
}

} // namespace platform::detail
