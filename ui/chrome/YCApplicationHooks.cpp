/*
 * A function-local static makes one hooks instance on first use; reset overwrites it with
 * defaults.
 */
#include "ui/chrome/YCApplicationHooks.h"

namespace kinora {

YCApplicationHooks& YCApplicationHooks::shared()
{
    static YCApplicationHooks hooks;
    return hooks;
}

void YCApplicationHooks::reset() { shared() = YCApplicationHooks {}; }

} // namespace kinora
