/*
 * Keeps one process-wide Appearance, created the first time shared() is called.
 */
#include "platform/ui/Appearance.h"

namespace platform::ui {

Appearance& Appearance::shared()
{
    static Appearance appearance;
    return appearance;
}

} // namespace platform::ui
