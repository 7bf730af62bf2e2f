/*
 * Registers the chrome's scene factories in the phone and tablet storyboards once, and hands out
 * storyboards and scenes by name. Every accessor registers first, so these scenes exist before any
 * lookup. instantiateScene searches the device's common storyboard, then its main one, then every
 * other known storyboard, and builds from the first that has the identifier.
 */
#include "ui/chrome/KNScenes.h"

#include "platform/ui/Screen.h"
#include "ui/chrome/KNMainTabs.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCLoadingViewController.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/chrome/YCRegionSelectionViewController.h"
#include "ui/chrome/YCSplashViewController.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

void KNScenes::registerScenes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The same four factories go into both common storyboards, so lookups find them on either
    // device.
    for (const char* storyboard : { kCommonStoryboardPhone, kCommonStoryboardPad }) {
        Storyboard::registerScene(storyboard, "YCRegionSelectionViewController", [] { return std::make_shared<YCRegionSelectionViewController>(); });
        Storyboard::registerScene(storyboard, "YCLoadingViewController", [] { return std::make_shared<YCLoadingViewController>(); });
        Storyboard::registerScene(storyboard, "YCAdsDisplayViewController", [] { return std::make_shared<YCAdsDisplayViewController>(); });
        Storyboard::registerScene(storyboard, YCMoreViewController::kStoryboardIdentifier, [] { return std::make_shared<YCMoreViewController>(); });
    }
    // The main storyboards open on the splash, over which start-up presents the tab bar.
    for (const char* storyboard : { kMainStoryboardPhone, kMainStoryboardPad }) {
        Storyboard::registerScene(storyboard, YCSplashViewController::kStoryboardIdentifier, [] { return std::make_shared<YCSplashViewController>(); });
        // Each instantiation of this scene builds a new tab bar through KNMainTabs.
        Storyboard::registerScene(storyboard, KNMainTabs::kMainTabBarIdentifier, [] { return KNMainTabs::makeMainTabBarController(); });
        Storyboard::setInitialScene(storyboard, YCSplashViewController::kStoryboardIdentifier);
    }
}

std::shared_ptr<Storyboard> KNScenes::commonStoryboard()
{
    registerScenes();
    return Storyboard::storyboardWithName(isPad() ? kCommonStoryboardPad : kCommonStoryboardPhone);
}

std::shared_ptr<Storyboard> KNScenes::commonStoryboardPhone()
{
    registerScenes();
    return Storyboard::storyboardWithName(kCommonStoryboardPhone);
}

std::shared_ptr<Storyboard> KNScenes::mainStoryboard()
{
    registerScenes();
    return Storyboard::storyboardWithName(isPad() ? kMainStoryboardPad : kMainStoryboardPhone);
}

std::shared_ptr<ViewController> KNScenes::instantiateScene(const std::string& identifier)
{
    registerScenes();
    const bool pad = isPad();
    // Example on a phone: the order starts with the phone's common and main storyboards, then
    // appends each other registered name not yet listed, such as the tablet ones, so a scene
    // registered only for the tablet is still found.
    std::vector<std::string> order = pad ? std::vector<std::string> { kCommonStoryboardPad, kMainStoryboardPad } : std::vector<std::string> { kCommonStoryboardPhone, kMainStoryboardPhone };
    for (const auto& name : Storyboard::storyboardNames())
        if (std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    for (const auto& name : order) {
        auto storyboard = Storyboard::storyboardWithName(name);
        if (storyboard->hasScene(identifier))
            return storyboard->instantiateViewControllerWithIdentifier(identifier);
    }
    return nullptr;
}

} // namespace kinora
