#pragma once

#include "app/YCAppDelegate.h"

namespace kinora {

// The product's delegate: the offline features follow a stored switch instead of being
// always on.
class KNAppDelegate : public YCAppDelegate {
public:
    bool initMise() override;
};

} // namespace kinora
