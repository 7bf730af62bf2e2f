/*
 * Orders managed objects by a SortSpec's attributes, each ascending or descending, with ties on
 * all of them broken by primary key. makeSortKey copies an object's values, so compareSortKeys can
 * still compare them after the live object has changed. compareObjects reads the live values
 * instead. sortObjects keeps compareObjects' order, but when the first attribute holds one kind of
 * number it reads those values once into NumberKeys, sorts those, and calls compareObjects only on
 * ties.
 */
#include "platform/store/detail/SortKey.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/detail/StoreValues.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace platform::detail {

SortKey makeSortKey(const ManagedObject& object, const SortSpec& spec)
{
    SortKey key;
    key.values.reserve(spec.attributes.size());
    // Values follow spec.attributes' order, which compareSortKeys relies on when it indexes both
    // keys; the object is pointed to, not owned.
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
    // Equal primary keys on distinct objects fall back to address order, so zero comes back only
    // for two keys of the same object.
    return std::less<const ManagedObject*>()(a.object, b.object) ? -1 : (a.object == b.object ? 0 : 1);
}

int compareObjects(const ManagedObject& a, const ManagedObject& b, const SortSpec& spec)
{
    for (std::size_t i = 0; i < spec.attributes.size(); ++i) {
        const int c = compareValues(a.value(spec.attributes[i]), b.value(spec.attributes[i]));
        if (c != 0)
            return spec.orders[i] == SortOrder::Ascending ? c : -c;
    }
    // Unlike compareSortKeys, two distinct objects with equal values and equal primary keys
    // compare as zero here.
    return a.primaryKey() < b.primaryKey() ? -1 : (a.primaryKey() > b.primaryKey() ? 1 : 0);
}

namespace {

// An object's first sort value read out once: none, or a number compared as
// compareValues compares it (integers exactly, other numbers and dates as seconds).
struct NumberKey {
    bool none;
    std::int64_t integer;
    double real;
    std::size_t position;
};

enum class NumberKind { Unknown, Integer, Real };

// The keys, or none when a value is not a number or the numbers are of mixed kinds.
std::optional<std::vector<NumberKey>> numberKeys(const std::vector<std::shared_ptr<ManagedObject>>& objects, std::size_t attribute)
{
    std::vector<NumberKey> keys;
    keys.reserve(objects.size());
    NumberKind kind = NumberKind::Unknown;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Value& value = objects[i]->value(attribute);
        NumberKey key { false, 0, 0.0, i };
        NumberKind own = NumberKind::Unknown;
        switch (value.type()) {
        case Value::Type::None:
            key.none = true;
            break;
        case Value::Type::Integer:
        case Value::Type::Boolean:
            key.integer = value.integerValue();
            own = NumberKind::Integer;
            break;
        case Value::Type::Real:
            key.real = value.doubleValue();
            own = NumberKind::Real;
            break;
        case Value::Type::Date:
            key.real = dateToSeconds(*value.asDate());
            own = NumberKind::Real;
            break;
        default:
            return std::nullopt;
        }
        // None values set no kind, so integers mixed with none stay on the fast path, while
        // integers mixed with reals or dates do not.
        if (own != NumberKind::Unknown) {
            if (kind != NumberKind::Unknown && kind != own)
                return std::nullopt;
            kind = own;
        }
        keys.push_back(key);
    }
    return keys;
}

} // namespace

void sortObjects(std::vector<std::shared_ptr<ManagedObject>>& objects, const SortSpec& spec)
{
    // With no attributes, compareObjects orders by primary key alone.
    auto keys = spec.attributes.empty() ? std::nullopt : numberKeys(objects, spec.attributes[0]);
    if (!keys) {
        std::sort(objects.begin(), objects.end(), [&](const auto& a, const auto& b) { return compareObjects(*a, *b, spec) < 0; });
        return;
    }
    const bool descending = spec.orders[0] == SortOrder::Descending;
    auto compareFirst = [](const NumberKey& a, const NumberKey& b) {
        // None sorts before every number, and within one list only one of integer and real is set.
        // Descending flips the result, so 3, none, 5 sorts as 5, 3, none.
        if (a.none != b.none)
            return a.none ? -1 : 1;
        if (a.integer != b.integer)
            return a.integer < b.integer ? -1 : 1;
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    };
    std::sort(keys->begin(), keys->end(), [&](const NumberKey& a, const NumberKey& b) {
        const int c = compareFirst(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        // Equal first values go to compareObjects, which applies the remaining attributes with
        // their own orders, then the primary key.
        return compareObjects(*objects[a.position], *objects[b.position], spec) < 0;
    });
    std::vector<std::shared_ptr<ManagedObject>> sorted;
    sorted.reserve(objects.size());
    for (const NumberKey& key : *keys)
        sorted.push_back(std::move(objects[key.position]));
    objects = std::move(sorted);
}

} // namespace platform::detail
