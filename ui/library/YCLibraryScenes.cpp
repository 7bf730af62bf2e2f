/*
 * Registers factories for the offline library's screens under both common storyboards, and adds
 * three routes: one opens a local playlist, one lists finished downloads, one opens a download
 * folder. Each route reaches its target through tabNavigation or playlistList. These helpers
 * select the tab, pop back to its root scene and load the list's view, so the list's table and
 * fetched data exist before the route calls into it. A route returns false when the store service,
 * the named item, the tab or the expected screen type is missing. A static flag limits
 * registration to the first call.
 */
#include "ui/library/YCLibraryScenes.h"

#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "platform/ui/Screen.h"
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
#include "ui/library/YCLPAllVideoViewController.h"
#include "ui/library/YCLPNavigationController.h"
#include "ui/library/YCLPSelectionFoldersViewController.h"
#include "ui/library/YCLPSelectionVideosViewController.h"
#include "ui/library/YCLPVideosViewController.h"
#include "ui/library/YCLocalPlaylistViewController.h"
#include "ui/library/YCLocalPlaylistViewControlleriPad.h"

namespace kinora {

using namespace platform::ui;

namespace {

// The navigation controller of the tab whose first screen is that scene, selected and
// back at that screen (the tab's first, or a page of the "More" list).
std::shared_ptr<NavigationController> tabNavigation(KNTabBarController& tabBar, const std::string& identifier)
{
    // Nothing further happens when the tab bar cannot show a tab for this scene.
    if (!tabBar.showTabWithScreenIdentifier(identifier))
        return nullptr;
    // Only a tab whose root is a navigation controller qualifies; the tablet's playlist split view
    // yields null here.
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
    if (!navigation)
        return nullptr;
    // The stack is searched from its bottom for the scene. Popping to it without animation leaves
    // it on top, where callers read it back with topViewController.
    for (const auto& screen : navigation->viewControllers()) {
        if (screen->storyboardIdentifier() == identifier) {
            navigation->popToViewController(screen, false);
            return navigation;
        }
    }
    // If the scene is not in the stack, null is returned, but the tab stays selected.
    return nullptr;
}

// The playlists tab, selected, back at its list; the list screen.
std::shared_ptr<YCLocalPlaylistViewController> playlistList(KNTabBarController& tabBar)
{
    // On a tablet the playlists tab is the split view itself, found by its own identifier rather
    // than through a navigation stack.
    if (isPad()) {
        if (!tabBar.showTabWithScreenIdentifier(YCLocalPlaylistViewControlleriPad::kStoryboardIdentifier))
            return nullptr;
        auto split = std::dynamic_pointer_cast<YCLocalPlaylistViewControlleriPad>(tabBar.selectedViewController());
        if (!split)
            return nullptr;
        // Loading the split's view runs its loadView, which creates the list child; before that,
        // playlistViewController returns null.
        split->view();
        return split->playlistViewController();
    }
    // On a phone the list is the playlists tab's root scene, brought back to the top of its stack.
    auto navigation = tabNavigation(tabBar, YCLocalPlaylistViewController::kStoryboardIdentifier);
    auto list = navigation ? std::dynamic_pointer_cast<YCLocalPlaylistViewController>(navigation->topViewController()) : nullptr;
    // Loading the view runs viewDidLoad, which builds the fetched playlists and wires the table
    // that openPlaylist relies on.
    if (list)
        list->view();
    return list;
}

// Shows a screen where the playlist list opens its playlists.
bool showFromPlaylistList(YCLocalPlaylistViewController& list, const std::shared_ptr<ViewController>& screen)
{
    // In the split view the screen replaces the detail pane. Otherwise it is pushed without
    // animation, and false is returned when the list has no navigation controller.
    if (auto split = list.splitViewController()) {
        split->displayDetailViewController(screen);
        return true;
    }
    auto navigation = list.navigationController();
    if (!navigation)
        return false;
    navigation->pushViewController(screen, false);
    return true;
}

} // namespace

void registerLibraryScenes()
{
    // Later calls return at once, so the storyboards never receive duplicate factories.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    // Every library scene is registered under both the phone and the pad storyboard names.
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad }) {
        // The phone's layouts are tables, also where a tablet shows one of them.
        const bool phone = std::string(storyboard) == KNScenes::kCommonStoryboardPhone;
        // The phone storyboard's lists use Table, and the pad's use Automatic. The value is
        // captured by copy, so each storyboard's factories keep their own kind.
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
        Storyboard::registerScene(storyboard, YCLPNavigationController::kStoryboardIdentifier, [] { return std::make_shared<YCLPNavigationController>(); });
        Storyboard::registerScene(storyboard, YCLocalPlaylistViewController::kStoryboardIdentifier, [] { return std::make_shared<YCLocalPlaylistViewController>(); });
        Storyboard::registerScene(storyboard, YCLPVideosViewController::kStoryboardIdentifier, [] { return std::make_shared<YCLPVideosViewController>(); });
        Storyboard::registerScene(storyboard, YCLPAllVideoViewController::kStoryboardIdentifier, [] { return std::make_shared<YCLPAllVideoViewController>(); });
        Storyboard::registerScene(storyboard, YCLPSelectionFoldersViewController::kStoryboardIdentifier, [] { return std::make_shared<YCLPSelectionFoldersViewController>(); });
        Storyboard::registerScene(storyboard, YCLPSelectionVideosViewController::kStoryboardIdentifier, [] { return std::make_shared<YCLPSelectionVideosViewController>(); });
    }
    // The split view exists only in the pad storyboard, because only tablets show it.
    Storyboard::registerScene(KNScenes::kCommonStoryboardPad, YCLocalPlaylistViewControlleriPad::kStoryboardIdentifier, [] { return std::make_shared<YCLocalPlaylistViewControlleriPad>(); });

    // `playlists:NAME` opens a local playlist by name on the playlists tab (`playlist:ID`
    // is a playlist of the service).
    KNRoutes::add({ "playlists:", "playlists:NAME", [](KNTabBarController& tabBar, const std::string& name) {
                       // With no playlist service or no playlist of that name, the route returns
                       // false before the tab bar is touched.
                       const auto playlists = StoreServices::shared().playlist;
                       const auto playlist = playlists ? playlists->playlistNamed(name) : nullptr;
                       auto list = playlist ? playlistList(tabBar) : nullptr;
                       if (!list)
                           return false;
                       list->openPlaylist(playlist);
                       return true;
                   } });
    // `finished` lists every finished download, on the playlists tab.
    KNRoutes::add({ "finished", "finished", [](KNTabBarController& tabBar, const std::string&) {
                       auto list = playlistList(tabBar);
                       // A new all-videos screen is made on each use, shown beside or above the
                       // playlist list.
                       return list && showFromPlaylistList(*list, std::make_shared<YCLPAllVideoViewController>());
                   } });

    // `folder:NAME` opens a download folder by name on the downloads tab.
    KNRoutes::add({ "folder:", "folder:NAME", [](KNTabBarController& tabBar, const std::string& name) {
                       // The folder is looked up first, so an unknown name leaves the current tab
                       // as it is.
                       const auto folders = StoreServices::shared().folder;
                       const auto folder = folders ? folders->folderNamed(name) : nullptr;
                       if (!folder)
                           return false;
                       // The downloads tab is found through the folder list's identifier, which is
                       // its root scene.
                       auto navigation = tabNavigation(tabBar, YCFoldersViewController::kStoryboardIdentifier);
                       auto list = navigation ? std::dynamic_pointer_cast<YCFoldersViewController>(navigation->topViewController()) : nullptr;
                       if (!list)
                           return false;
                       // The view is loaded so the list is set up before the folder is opened from
                       // it.
                       list->view();
                       list->openFolder(folder);
                       return true;
                   } });
}

} // namespace kinora
