/*
 * Builds the main tab bar from a fixed table of tab descriptions. Each tab uses its navigation
 * scene when that scene is registered. Otherwise its root scene is wrapped in a navigation
 * controller, and a loading screen stands in when the root scene is not registered either.
 * isStandIn lets callers tell those placeholders apart.
 */
#include "ui/chrome/KNMainTabs.h"

#include "core/Localized.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCLoadingViewController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCTabIcons.h"

namespace kinora {

using namespace platform::ui;

namespace {

// A loading screen made in place of a scene no folder has registered yet.
class YCStandInViewController : public YCLoadingViewController { };

} // namespace

std::vector<KNTabDescription> KNMainTabs::descriptions()
{
    return {
        { "featured", "Featured", "tab_featured", "", "KNFeaturedViewController" },
        { "account", "Account", "tab_account", "", "KNAccountViewController" },
        { "search", "Search", "tab_search", "YCSearchNavigationController", "YCSearchViewController" },
        { "downloads", "Cache", "tab_downloads", "YCCacheNavigationController", "YCFoldersViewController" },
        { "playlists", "Playlists", "tab_playlists", isPad() ? "YCLocalPlaylistViewControlleriPad" : "YCLPNavigationController",
            isPad() ? "YCLocalPlaylistViewControlleriPad" : "YCLocalPlaylistViewController" },
        { "history", "History", "tab_history", "YCHistoryNavigationController", "YCHistoryListViewController" },
        { "settings", "Settings", "tab_settings", "", "KNSettingsViewController" },
        { "now-playing", "Now_Playing", "now_playing", "", "YCAVPlayerPlaceholderViewController" },
    };
}

bool KNMainTabs::isStandIn(const ViewController& controller)
{
    return dynamic_cast<const YCStandInViewController*>(&controller) != nullptr;
}

std::shared_ptr<ViewController> KNMainTabs::makeTab(const KNTabDescription& description)
{
    std::shared_ptr<ViewController> tab;
    // An empty navigation identifier goes straight to wrapping the root scene; a navigation scene
    // found here is used as is, with no title set.
    if (!description.navigationIdentifier.empty())
        tab = KNScenes::instantiateScene(description.navigationIdentifier);
    if (!tab) {
        auto root = KNScenes::instantiateScene(description.rootIdentifier);
        if (!root) {
            root = std::make_shared<YCStandInViewController>();
            root->setStoryboard(KNScenes::commonStoryboard(), description.rootIdentifier);
        }
        root->setTitle(localized(description.titleKey));
        tab = std::make_shared<YCNavigationController>(root);
    }
    // Every tab, however built, gets a tab bar item titled with the raw key, not the localized
    // string used for the root's title.
    tab->setTabBarItem(std::make_shared<TabBarItem>(description.titleKey, YCTabIcons::imageNamed(description.imageName)));
    return tab;
}

std::shared_ptr<KNTabBarController> KNMainTabs::makeMainTabBarController()
{
    auto tabBar = std::make_shared<KNTabBarController>();
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const auto& description : descriptions())
        tabs.push_back(makeTab(description));
    tabBar->setViewControllers(std::move(tabs));
    return tabBar;
}

} // namespace kinora
