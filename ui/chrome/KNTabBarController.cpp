/*
 * Keeps the main tab bar in step with the offline features and lets other code jump to a screen by
 * its storyboard identifier. The lookup searches the bar's own tabs first, then the pages of the
 * "More" screen. The reorganize hook drops tabs showing offline-library screens when those
 * features are off. viewDidLoad makes the share service, giving it the tab bar itself as the
 * controller to present from.
 */
#include "ui/chrome/KNTabBarController.h"

#include "core/OfflineFeatures.h"
#include "platform/ui/NavigationController.h"
#include "ui/chrome/YCMoreViewController.h"

#include <array>
#include <string_view>

namespace kinora {

using namespace platform::ui;

bool KNTabBarController::isOfflineScreen(const std::string& identifier)
{
    // Matching is exact and case-sensitive, a linear scan over five names; any identifier not
    // listed counts as online.
    static constexpr std::array<std::string_view, 5> kOffline { "YCCacheListViewController", "YCLocalPlaylistViewController",
        "YCLocalPlaylistViewControlleriPad", "YCAVPlayerPlaceholderViewController", "YCFoldersViewController" };
    for (const auto& offline : kOffline)
        if (identifier == offline)
            return true;
    return false;
}

bool KNTabBarController::showTabWithScreenIdentifier(const std::string& identifier)
{
    // The returned view is discarded; the call is made only for its effect on the controller
    // before the tabs are read.
    view();
    const auto& tabs = viewControllers();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        Pointer first = tabs[i];
        // A navigation tab is matched by its root screen, the front of its stack; with an empty
        // stack the navigation controller's own identifier is compared.
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(first); navigation && !navigation->viewControllers().empty())
            first = navigation->viewControllers().front();
        // Tabs are checked in bar order and the first match wins.
        if (first->storyboardIdentifier() == identifier) {
            setSelectedIndex(static_cast<int>(i));
            return true;
        }
    }
    // Reached only when no tab in the bar matched; without a More page the lookup fails.
    const auto more = moreViewController();
    if (!more)
        return false;
    const auto& pages = more->viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]->storyboardIdentifier() != identifier)
            continue;
        // Order matters: the More tab is selected and its stack is unwound to the root before the
        // page opens, so popping to the root cannot discard the page just opened.
        setSelectedViewController(moreNavigationController());
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(moreNavigationController()))
            navigation->popToRootViewControllerAnimated(false);
        more->openPageAtIndex(static_cast<int>(i));
        return true;
    }
    return false;
}

void KNTabBarController::goToAccount()
{
    setSelectedIndex(kAccountTabIndex);
}

void KNTabBarController::willReorganizeMoreViewController()
{
    // With the offline features on, the tab list is left untouched.
    if (OfflineFeatures::enabled())
        return;
    std::vector<Pointer> kept;
    for (const auto& tab : viewControllers()) {
        Pointer top = tab;
        // Unlike the lookup above, a navigation tab is judged here by the screen currently on top
        // of its stack.
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(tab); navigation && navigation->topViewController())
            top = navigation->topViewController();
        if (!isOfflineScreen(top->storyboardIdentifier()))
            kept.push_back(tab);
    }
    // The kept tabs replace the whole list in their original order.
    setViewControllers(std::move(kept));
}

void KNTabBarController::viewDidLoad()
{
    YCTabBarController::viewDidLoad();
    // shared_from_this requires the tab bar to be owned by a shared_ptr by the time its view
    // loads.
    m_shareService = std::make_shared<YZShareService>(std::static_pointer_cast<ViewController>(shared_from_this()));
}

} // namespace kinora
