#pragma once

#include "platform/ui/NavigationBar.h"

namespace kinora {

// The application-wide look: bar buttons, tab bars, search bars in navigation bars and
// switches (installed once at launch), and the navigation bar style.
class YCAppearance {
public:
    static void skinCustomStyles();
    // Title font and colours, black bar style and the bar's background image.
    static void customizeNavigationBar(platform::ui::NavigationBar&);
};

} // namespace kinora
