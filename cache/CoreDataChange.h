#pragma once

#include "platform/foundation/Notification.h"
#include "platform/store/IndexPath.h"

#include <memory>
#include <optional>

namespace platform {
class ManagedObject;
}

namespace kinora {

class YCCoreDataService;

// The typed reading of a store service's change notification. In the userInfo the
// object travels as {"entity", "primaryKey"} and index paths as {"section", "row"}; the
// object itself is taken from the posting service, so of() gives it only while the
// notification is being delivered (which is synchronous).
struct CoreDataChange {
    const YCCoreDataService* service { nullptr };
    std::shared_ptr<platform::ManagedObject> object;
    std::optional<platform::IndexPath> indexPath;
    std::optional<platform::IndexPath> newIndexPath;

    // None for a notification that is not one of the store services' six.
    static std::optional<CoreDataChange> of(const platform::Notification&);

    static platform::Value valueOfIndexPath(platform::IndexPath);
    static std::optional<platform::IndexPath> indexPathOfValue(const platform::Value&);
};

} // namespace kinora
