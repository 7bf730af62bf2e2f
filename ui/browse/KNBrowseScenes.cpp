#include "ui/browse/KNBrowseScenes.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "service/YCGDataServiceGoogleYoutube.h"
#include "ui/browse/KNBrowseTables.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/KNCategoriesDetailViewController.h"
#include "ui/browse/KNCategoriesViewController.h"
#include "ui/browse/KNFeaturedSelectionViewController.h"
#include "ui/browse/KNFeaturedViewController.h"
#include "ui/browse/YCBaseCollectionViewController.h"
#include "ui/browse/YCBaseTableViewController.h"
#include "ui/browse/YMBrowseViewController.h"
#include "ui/browse/YMCategoryBrowseViewController.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"

namespace kinora {

using namespace platform::ui;

namespace {

// The navigation controller of the featured tab, selected, back at its root.
std::shared_ptr<NavigationController> featuredNavigation(KNTabBarController& tabBar)
{
    if (!tabBar.showTabWithScreenIdentifier("KNFeaturedViewController"))
        return nullptr;
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
    if (navigation)
        navigation->popToRootViewControllerAnimated(false);
    return navigation;
}

bool push(KNTabBarController& tabBar, const std::shared_ptr<ViewController>& screen)
{
    auto navigation = featuredNavigation(tabBar);
    if (!navigation || !screen)
        return false;
    navigation->pushViewController(screen, false);
    return true;
}

} // namespace

void registerBrowseScenes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad, KNScenes::kMainStoryboardPhone, KNScenes::kMainStoryboardPad }) {
        Storyboard::registerScene(storyboard, "KNFeaturedViewController", [] { return std::make_shared<KNFeaturedViewController>(); });
        Storyboard::registerScene(storyboard, "KNFeaturedSelectionViewController", [] { return std::make_shared<KNFeaturedSelectionViewController>(); });
        Storyboard::registerScene(storyboard, "KNCategoriesViewController", [] { return std::make_shared<KNCategoriesViewController>(); });
        Storyboard::registerScene(storyboard, "YMCategoryBrowseViewController", [] { return std::make_shared<YMCategoryBrowseViewController>(); });
        Storyboard::registerScene(storyboard, "YCBaseTableViewController", [] { return std::make_shared<YCBaseTableViewController>(); });
    }
    Storyboard::registerScene(KNScenes::kCommonStoryboardPad, "YCBaseCollectionViewController", [] { return std::make_shared<YCBaseCollectionViewController>(); });

    KNRoutes::add({ "categories", "categories", [](KNTabBarController& tabBar, const std::string&) {
                       return push(tabBar, std::make_shared<KNCategoriesViewController>());
                   } });
    KNRoutes::add({ "category:", "category:CODE", [](KNTabBarController& tabBar, const std::string& code) {
                       for (const auto& [title, categoryCode] : KNBrowseTables::categories())
                           if (categoryCode == code)
                               return push(tabBar, std::make_shared<KNCategoriesDetailViewController>(title, code));
                       return false;
                   } });
    KNRoutes::add({ "movies", "movies", [](KNTabBarController& tabBar, const std::string&) {
                       return push(tabBar, std::make_shared<YMCategoryBrowseViewController>());
                   } });
    KNRoutes::add({ "movies:", "movies:GENRE", [](KNTabBarController& tabBar, const std::string& code) {
                       for (const auto& genre : KNBrowseTables::genres())
                           if (genre.code == code)
                               return push(tabBar, std::make_shared<YMBrowseViewController>(genre.name, genre.code));
                       return false;
                   } });
    // Any list under the feed root as a video list (the stand-in's test feeds, for one).
    KNRoutes::add({ "feed:", "feed:PATH", [](KNTabBarController& tabBar, const std::string& path) {
                       const std::string root = YCGDataServiceGoogleYoutube::feedRoot();
                       std::string relative = path;
                       while (!relative.empty() && relative.front() == '/')
                           relative.erase(0, 1);
                       if (relative.rfind("feeds/", 0) == 0)
                           relative.erase(0, 6);
                       if (relative.empty())
                           return false;
                       auto list = YCBaseTableFactory::videoListViewControllerWithURL(root + relative, false);
                       list->setTitle(relative);
                       return push(tabBar, list);
                   } });
}

} // namespace kinora
