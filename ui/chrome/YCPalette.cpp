/*
 * Supplies the one palette colour that depends on the device, chosen with isPad.
 */
#include "ui/chrome/YCPalette.h"

#include "platform/ui/Screen.h"

namespace kinora {

platform::ui::Color YCPalette::backgroundColor()
{
    if (platform::ui::isPad())
        return Color::rgba(0.95703125, 0.94921875, 0.92578125);
    return Color::rgba(0.87890625, 0.859375, 0.83203125);
}

} // namespace kinora
