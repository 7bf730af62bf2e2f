/*
 * Registers every settings screen with both common storyboards and adds routes that open a
 * settings page inside the settings tab. registerSettingsScenes does its work once: it first lets
 * KNScenes register its own scenes, then adds one factory per identifier for phone and pad. Each
 * route calls openSettingsPage, which selects the settings tab, pops its stack back to the root
 * settings screen and pushes the requested page.
 */
#include "ui/settings/YCSettingsScenes.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/settings/KNSettingsFAQViewController.h"
#include "ui/settings/KNSettingsViewController.h"
#include "ui/settings/YCSettingsCacheViewController.h"
#include "ui/settings/YCSettingsGeneralViewController.h"
#include "ui/settings/YCSettingsLocalPlaybackViewController.h"
#include "ui/settings/YCSettingsPlaybackViewController.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

namespace kinora {

using platform::ui::Storyboard;

namespace {

// Opens the settings tab back at its first screen and pushes a page of the phone's
// storyboard over it, as the settings rows do.
bool openSettingsPage(KNTabBarController& tabBar, const std::string& scene)
{
    // Fails when the tab bar has no tab for the root settings screen.
    if (!tabBar.showTabWithScreenIdentifier(KNSettingsViewController::kStoryboardIdentifier))
        return false;
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabBar.selectedViewController());
    if (!navigation)
        return false;
    // Pops to the first root settings screen found in the stack; if none is there, the page is
    // pushed over whatever is showing.
    for (const auto& screen : navigation->viewControllers())
        if (screen->storyboardIdentifier() == KNSettingsViewController::kStoryboardIdentifier) {
            navigation->popToViewController(screen, false);
            break;
        }
    // Pages are built from the phone storyboard whatever the device.
    auto page = KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(scene);
    if (!page)
        return false;
    // Pushed without animation, like the pop above, so the change shows as one step.
    navigation->pushViewController(page, false);
    return true;
}

} // namespace

void registerSettingsScenes()
{
    // Makes repeated calls return early, so the storyboards never get duplicate registrations from
    // this function.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    // Both storyboards get the same factories, so an identifier builds the same class on phone and
    // pad.
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad }) {
        Storyboard::registerScene(storyboard, "YCSettingsSelectionInputViewController", [] { return std::make_shared<YCSettingsSelectionInputViewController>(); });
        // The playback page is registered under the literal "KNSettingsPlaybackViewController"
        // while its class is YCSettingsPlaybackViewController, so lookups and the route below must
        // use that string.
        Storyboard::registerScene(storyboard, "KNSettingsPlaybackViewController", [] { return std::make_shared<YCSettingsPlaybackViewController>(); });
        Storyboard::registerScene(storyboard, "YCSettingsLocalPlaybackViewController", [] { return std::make_shared<YCSettingsLocalPlaybackViewController>(); });
        Storyboard::registerScene(storyboard, KNSettingsViewController::kStoryboardIdentifier, [] { return std::make_shared<KNSettingsViewController>(); });
        Storyboard::registerScene(storyboard, YCSettingsGeneralViewController::kStoryboardIdentifier, [] { return std::make_shared<YCSettingsGeneralViewController>(); });
        Storyboard::registerScene(storyboard, YCSettingsCacheViewController::kStoryboardIdentifier, [] { return std::make_shared<YCSettingsCacheViewController>(); });
        Storyboard::registerScene(storyboard, KNSettingsFAQViewController::kStoryboardIdentifier, [] { return std::make_shared<KNSettingsFAQViewController>(); });
    }

    // `settings/general`, `settings/playback`, `settings/cache`: a settings page over the
    // settings tab; `faq`: the FAQ there.
    const std::pair<const char*, const char*> pages[] = {
        { "settings/general", YCSettingsGeneralViewController::kStoryboardIdentifier },
        { "settings/playback", "KNSettingsPlaybackViewController" },
        { "settings/cache", YCSettingsCacheViewController::kStoryboardIdentifier },
        { "faq", KNSettingsFAQViewController::kStoryboardIdentifier },
    };
    // Each route text fills both of the first two fields of its entry, and the lambda captures its
    // scene name as a std::string of its own.
    for (const auto& [route, scene] : pages)
        KNRoutes::add({ route, route, [scene = std::string(scene)](KNTabBarController& tabBar, const std::string&) { return openSettingsPage(tabBar, scene); } });
}

} // namespace kinora
