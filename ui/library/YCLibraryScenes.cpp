#include "ui/library/YCLibraryScenes.h"

#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/library/YCCacheListViewController.h"
#include "ui/library/YCCacheNavigationController.h"
#include "ui/library/YCFoldersViewController.h"
#include "ui/library/YCHistoryListViewController.h"
#include "ui/library/YCHistoryNavigationController.h"

namespace kinora {

using namespace platform::ui;

namespace {

// The navigation controller of the tab whose first screen is that scene, selected and
// back at its first screen.
std::shared_ptr<NavigationController> tabNavigation(KNTabBarController& tabBar, const std::string& identifier)
{
    if (!tabBar.showTabWithScreenIdentifier(identifier))
        return nullptr;
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
    if (navigation)
        navigation->popToRootViewControllerAnimated(false);
    return navigation;
}

} // namespace

void registerLibraryScenes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad }) {
        // The phone's layouts are tables, also where a tablet shows one of them.
        const bool phone = std::string(storyboard) == KNScenes::kCommonStoryboardPhone;
        const auto kind = phone ? YCCoreDataListViewController::ListKind::Table : YCCoreDataListViewController::ListKind::Automatic;
        Storyboard::registerScene(storyboard, YCHistoryNavigationController::kStoryboardIdentifier, [] { return std::make_shared<YCHistoryNavigationController>(); });
        Storyboard::registerScene(storyboard, YCHistoryListViewController::kStoryboardIdentifier, [kind] {
            auto screen = std::make_shared<YCHistoryListViewController>();
            screen->setListKind(kind);
            return screen;
        });
        Storyboard::registerScene(storyboard, YCCacheNavigationController::kStoryboardIdentifier, [] { return std::make_shared<YCCacheNavigationController>(); });
        Storyboard::registerScene(storyboard, YCFoldersViewController::kStoryboardIdentifier, [kind] {
            auto screen = std::make_shared<YCFoldersViewController>();
            screen->setListKind(kind);
            return screen;
        });
        Storyboard::registerScene(storyboard, YCCacheListViewController::kStoryboardIdentifier, [kind] {
            auto screen = std::make_shared<YCCacheListViewController>();
            screen->setListKind(kind);
            return screen;
        });
    }

    // `folder:NAME` opens a download folder by name on the downloads tab.
    KNRoutes::add({ "folder:", "folder:NAME", [](KNTabBarController& tabBar, const std::string& name) {
                       const auto folders = StoreServices::shared().folder;
                       const auto folder = folders ? folders->folderNamed(name) : nullptr;
                       if (!folder)
                           return false;
                       auto navigation = tabNavigation(tabBar, YCFoldersViewController::kStoryboardIdentifier);
                       auto list = navigation ? std::dynamic_pointer_cast<YCFoldersViewController>(navigation->topViewController()) : nullptr;
                       if (!list)
                           return false;
                       list->view();
                       list->openFolder(folder);
                       return true;
                   } });
}

} // namespace kinora
