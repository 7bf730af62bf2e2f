#pragma once

#include "platform/ui/Color.h"

namespace kinora {

// The application's colours (the application delegate's class colours). They live
// here, beside the screens, because the application core does not depend on the view
// toolkit. The values are exact.
class YCPalette {
public:
    using Color = platform::ui::Color;
    static Color whiteColor() { return Color::rgba(0.96484375, 0.95703125, 0.9453125); }
    static Color redColor() { return Color::rgba(0.82421875, 0.28515625, 0.21484375); }
    static Color lightTextColor() { return Color::rgba(0.859375, 0.859375, 0.859375); }
    static Color darkTextColor() { return Color::rgba(0.234375, 0.234375, 0.234375); }
    static Color goldenTextColor() { return Color::rgba(0.5859375, 0.56640625, 0.54296875); }
    static Color darkGoldenTextColor() { return Color::rgba(0.44140625, 0.39453125, 0.39453125); }
    static Color textShadowColor() { return Color::rgba(0, 0, 0, 0); }
    // Differs by device: the tablet's is lighter.
    static Color backgroundColor();
    static Color groupedCellBackgroundColor() { return Color::rgba(0.96484375, 0.95703125, 0.9453125); }
    static Color seperatorColor() { return Color::rgba(0.76953125, 0.75390625, 0.73046875); }
    static Color toolBarButtonHightlightedColor() { return Color::rgba(0.234375, 0.78125, 0.9375); }
};

} // namespace kinora
