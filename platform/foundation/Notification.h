#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace platform {

// A broadcast message. The object is the poster's identity (compared, never owned);
// observers that know its type may cast it back.
struct Notification {
    std::string name;
    const void* object { nullptr };
    Dictionary userInfo;
};

} // namespace platform
