#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/TextAttributes.h"

#include <optional>

namespace platform::ui {

// Application-wide defaults of the bars and controls, set once at launch before any
// screen is built; controls read them when they are made. A plain settings record.
class Appearance {
public:
    struct BarSettings {
        Image::Pointer backgroundImage;
        std::optional<Color> tintColor;
        TextAttributes titleTextAttributes;
        Image::Pointer selectionIndicatorImage;
        std::optional<Color> selectedImageTintColor;
    };

    static Appearance& shared();
    // Back to the platform's look (between tests).
    void reset() { *this = Appearance(); }

    BarSettings navigationBar;
    BarSettings tabBar;
    BarSettings toolbar;
    TextAttributes barButtonItem;
    TextAttributes tabBarItem;
    // Search bars placed in navigation bars; set means "use this, even if empty".
    std::optional<Image::Pointer> searchBarInNavigationBarBackgroundImage;
    std::optional<Color> switchOnTintColor;
};

} // namespace platform::ui
