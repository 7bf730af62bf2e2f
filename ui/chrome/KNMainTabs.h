#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class KNTabBarController;

// One tab of the main tab bar as the main storyboard makes it: the title (a
// localization key), the icon's name, the scene of its navigation screen (when it has
// its own) and the scene of its first screen.
struct KNTabDescription {
    std::string route;
    std::string titleKey;
    std::string imageName;
    std::string navigationIdentifier;
    std::string rootIdentifier;
};

// The main storyboard's tab bar. Each tab's screens are made by scene identifier, so a
// screen folder that registers its scene fills its tab; until then the loading screen
// stands in, carrying the identifier of the scene it waits for (so the tab bar's rules
// about offline screens already hold).
class KNMainTabs {
public:
    static constexpr const char* kMainTabBarIdentifier = "MainTabBarController";

    // In tab order, for the configured device.
    static std::vector<KNTabDescription> descriptions();
    static std::shared_ptr<platform::ui::ViewController> makeTab(const KNTabDescription&);
    // The tab bar with every tab, not yet arranged (its view loads later).
    static std::shared_ptr<KNTabBarController> makeMainTabBarController();
    // Whether this screen stands in for a scene not built yet.
    static bool isStandIn(const platform::ui::ViewController&);
};

} // namespace kinora
