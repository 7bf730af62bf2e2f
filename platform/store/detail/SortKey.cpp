#include "platform/store/detail/SortKey.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/detail/StoreValues.h"

namespace platform::detail {

SortKey makeSortKey(const ManagedObject& object, const SortSpec& spec)
{
    SortKey key;
    key.values.reserve(spec.attributes.size());
    for (const std::size_t attribute : spec.attributes)
        key.values.push_back(object.value(attribute));
    key.primaryKey = object.primaryKey();
    return key;
}

int compareSortKeys(const SortKey& a, const SortKey& b, const SortSpec& spec)
{
    for (std::size_t i = 0; i < spec.attributes.size(); ++i) {
        const int c = compareValues(a.values[i], b.values[i]);
        if (c != 0)
            return spec.orders[i] == SortOrder::Ascending ? c : -c;
    }
    return a.primaryKey < b.primaryKey ? -1 : (a.primaryKey > b.primaryKey ? 1 : 0);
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
