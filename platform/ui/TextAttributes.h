#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <optional>

namespace platform::ui {

// Title text attributes of bars, bar items and segmented controls; unset ones keep the
// control's own default.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> textColor;
    std::optional<Color> textShadowColor;
    std::optional<Size> textShadowOffset;
};

} // namespace platform::ui
