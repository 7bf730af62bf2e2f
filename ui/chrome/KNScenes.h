#pragma once

#include "platform/ui/Storyboard.h"

#include <memory>
#include <string>

namespace kinora {

// The application's storyboards, built in code: which scene identifiers make which
// screens. The chrome's scenes are registered here; each screen folder adds its own
// (registerSettingsScenes) before its screens are built by identifier.
class KNScenes {
public:
    static constexpr const char* kMainStoryboardPhone = "MainStoryboard_iPhone";
    static constexpr const char* kMainStoryboardPad = "MainStoryboard_iPad";
    static constexpr const char* kCommonStoryboardPhone = "CommonStoryboard_iPhone";
    static constexpr const char* kCommonStoryboardPad = "CommonStoryboard_iPad";

    // Idempotent.
    static void registerScenes();
    // The common storyboard of the device: the tablet's on a tablet, else the phone's.
    static std::shared_ptr<platform::ui::Storyboard> commonStoryboard();
    // The main storyboard of the device (splash first, then the main tab bar).
    static std::shared_ptr<platform::ui::Storyboard> mainStoryboard();
    // The phone's common storyboard, which some pushes use on every device.
    static std::shared_ptr<platform::ui::Storyboard> commonStoryboardPhone();
    // A scene by identifier from the device's storyboards first, then any; nullptr when
    // no storyboard has it.
    static std::shared_ptr<platform::ui::ViewController> instantiateScene(const std::string& identifier);
};

} // namespace kinora
