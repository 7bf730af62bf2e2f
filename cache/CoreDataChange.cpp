/*
 * Reads a store service's change notification into a CoreDataChange and converts index paths to
 * and from the dictionaries its userInfo carries. of() keeps the posting service and asks it for
 * the object it is announcing.
 */
#include "cache/CoreDataChange.h"

#include "cache/YCCoreDataService.h"

#include <cstring>

namespace kinora {

std::optional<CoreDataChange> CoreDataChange::of(const platform::Notification& notification)
{
    static const char* const names[] = {
        KNCoreDataVideoWillChangeContentNotification, KNCoreDataVideoInsertedNotification, KNCoreDataVideoDeletedNotification,
        KNCoreDataVideoMovedNotification, KNCoreDataVideoUpdatedNotification, KNCoreDataVideoDidChangeContentNotification,
    };
    // A linear scan over the six names. The name must match one of them exactly, and the
    // notification must carry its posting object; otherwise no change is made.
    bool known = false;
    for (const char* name : names)
        known = known || notification.name == name;
    if (!known || !notification.object)
        return std::nullopt;
    CoreDataChange change;
    change.service = static_cast<const YCCoreDataService*>(notification.object);
    // Only the presence of the "object" key matters here. Its contents are not read, because the
    // service hands over the object it is announcing.
    if (notification.userInfo.contains("object"))
        change.object = change.service->announcedObject();
    if (const auto it = notification.userInfo.find("indexPath"); it != notification.userInfo.end())
        change.indexPath = indexPathOfValue(it->second);
    if (const auto it = notification.userInfo.find("newIndexPath"); it != notification.userInfo.end())
        change.newIndexPath = indexPathOfValue(it->second);
    return change;
}

platform::Value CoreDataChange::valueOfIndexPath(platform::IndexPath path)
{
    return platform::Dictionary {
        { "section", static_cast<std::int64_t>(path.section) },
        { "row", static_cast<std::int64_t>(path.row) },
    };
}

std::optional<platform::IndexPath> CoreDataChange::indexPathOfValue(const platform::Value& value)
{
    // Anything but a dictionary gives none. A dictionary's entries are read with integerValue, so
    // {"section": 1, "row": 3} becomes section 1, row 3.
    if (!value.asDictionary())
        return std::nullopt;
    return platform::IndexPath { static_cast<std::size_t>(value["section"].integerValue()), static_cast<std::size_t>(value["row"].integerValue()) };
}

} // namespace kinora
