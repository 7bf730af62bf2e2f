/*
 * Checks that the app window opens each library route string on phone and tablet. Each case builds
 * a store with one folder, one playlist, one finished download and one watched video, saves it,
 * and launches the window. It then calls openRoute and looks at which screen is in front of the
 * selected tab. frontOf descends through navigation stacks and the tablet playlist split view to
 * find that screen, and the case's predicate checks its class. A case with no predicate expects
 * the route to be refused.
 */
#include "app/KNWindowLaunch.h"
#include "cache/CoreDataStack.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/ui/NavigationController.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/library/YCCacheListViewController.h"
#include "ui/library/YCFoldersViewController.h"
#include "ui/library/YCHistoryListViewController.h"
#include "ui/library/YCLPAllVideoViewController.h"
#include "ui/library/YCLPVideosViewController.h"
#include "ui/library/YCLocalPlaylistViewController.h"
#include "ui/library/YCLocalPlaylistViewControlleriPad.h"

#include <gtest/gtest.h>

namespace kinora::testing {
namespace {

using namespace platform::ui;

// One route to open, the device idiom to open it on, and how to recognise the screen it should
// bring to the front.
struct RouteCase {
    std::string name;
    UserInterfaceIdiom idiom;
    std::string route;
    // The screen in front afterwards, by its class; empty when the route is refused.
    std::function<bool(const ViewController&)> front;
};

// Lets gtest name a failing case by its name instead of printing its bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

// Builds a predicate that is true when the screen's dynamic type is Screen or derives from it.
template<typename Screen>
std::function<bool(const ViewController&)> is()
{
    return [](const ViewController& screen) { return dynamic_cast<const Screen*>(&screen) != nullptr; };
}

// The screen in front of the selected tab: the top of its navigation stack, the open
// item of a split view (else its list).
std::shared_ptr<ViewController> frontOf(const std::shared_ptr<ViewController>& tab)
{
    // Recurses into the top of a navigation stack, since that top may itself be a container; an
    // empty stack yields the navigation controller itself.
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(tab))
        return navigation->topViewController() ? frontOf(navigation->topViewController()) : tab;
    // On the tablet playlist split view, a playlist screen or an all-videos screen on top of the
    // detail stack counts as in front; anything else falls back to the master list.
    if (auto split = std::dynamic_pointer_cast<YCLocalPlaylistViewControlleriPad>(tab)) {
        auto detail = split->detailNavigationController();
        if (detail && std::dynamic_pointer_cast<YCLPVideosViewController>(detail->topViewController()))
            return detail->topViewController();
        if (detail && std::dynamic_pointer_cast<YCLPAllVideoViewController>(detail->topViewController()))
            return detail->topViewController();
        return split->playlistViewController();
    }
    return tab;
}

class LibraryRoutesTest : public ::testing::TestWithParam<RouteCase> { };

// The window opens each library route on a store that has a folder, a playlist, a
// finished download and a watched video, phone and tablet alike.
TEST_P(LibraryRoutesTest, OpensTheRoutesScreen)
{
    const auto& c = GetParam();
    UiTestEnvironment env(c.idiom);
    // The shared delegate is cleared and a preference set before the store is built, so every case
    // starts from the same global state.
    YCAppDelegate::setSharedDelegate(nullptr);
    Preferences::setBool(true, keys::kMise);
    {
        auto services = StoreServices::create();
        services.folder->creatFolderNamed("Trips");
        // Inserted as a download and then marked finished, so the finished route has a video to
        // list.
        auto video = services.cache->insertVideoOfGDataVideo({ "abcdefghijk", "Finished", "Author", "", 60 }, "360p");
        ASSERT_TRUE(video.ok());
        (*video)->setState(KNVideoState::Finished);
        // Moved from the Cache folder into Trips, so folder:Trips has content.
        services.folder->addVideos({ *video }, "Cache", "Trips");
        services.playlist->createPlaylistWithName("Mix");
        ASSERT_TRUE(services.history->insertVideoOfGDataVideo({ "bcdefghijkl", "Watched", "Author", "", 60 }));
        services.stack->saveContext();
    }
    // Animations are finished after the launch and again after openRoute, so pushes and tab
    // switches settle before the front screen is read.
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    env.driver->finishAnimations();
    const auto opened = launch->openRoute(c.route);
    env.driver->finishAnimations();
    // A refused route only needs openRoute to report failure.
    if (!c.front) {
        EXPECT_FALSE(opened.ok());
        return;
    }
    ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
    auto tabBar = launch->mainTabBarController();
    ASSERT_TRUE(tabBar);
    // The front screen must both be of the expected class and be on screen.
    auto front = frontOf(tabBar->selectedViewController());
    ASSERT_TRUE(front);
    EXPECT_TRUE(c.front(*front)) << "in front: " << typeid(*front).name();
    EXPECT_TRUE(env.driver->isOnScreen(front->view()));
}

const auto kPhone = UserInterfaceIdiom::Phone;
const auto kPad = UserInterfaceIdiom::Pad;

// On a tablet, playlists brings the open playlist Mix to the front, because the split view opens
// one at once; on a phone it shows the list. Routes naming an unknown folder or playlist are
// refused.
INSTANTIATE_TEST_SUITE_P(Routes, LibraryRoutesTest,
    ::testing::Values(RouteCase { "DownloadsPhone", kPhone, "downloads", is<YCFoldersViewController>() },
        RouteCase { "DownloadsTablet", kPad, "downloads", is<YCFoldersViewController>() },
        RouteCase { "FolderPhone", kPhone, "folder:Trips", is<YCCacheListViewController>() },
        RouteCase { "FolderTablet", kPad, "folder:Trips", is<YCCacheListViewController>() },
        RouteCase { "UnknownFolder", kPhone, "folder:Nowhere", nullptr },
        RouteCase { "HistoryPhone", kPhone, "history", is<YCHistoryListViewController>() },
        RouteCase { "HistoryTablet", kPad, "history", is<YCHistoryListViewController>() },
        RouteCase { "PlaylistsPhone", kPhone, "playlists", is<YCLocalPlaylistViewController>() },
        RouteCase { "PlaylistsTablet", kPad, "playlists", is<YCLPVideosViewController>() },
        RouteCase { "PlaylistPhone", kPhone, "playlists:Mix", is<YCLPVideosViewController>() },
        RouteCase { "PlaylistTablet", kPad, "playlists:Mix", is<YCLPVideosViewController>() },
        RouteCase { "UnknownPlaylist", kPad, "playlists:Nothing", nullptr },
        RouteCase { "FinishedPhone", kPhone, "finished", is<YCLPAllVideoViewController>() },
        RouteCase { "FinishedTablet", kPad, "finished", is<YCLPAllVideoViewController>() }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kinora::testing
