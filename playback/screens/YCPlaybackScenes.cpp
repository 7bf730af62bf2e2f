/*
 * Wires the playback screens into the storyboards, window routes and list factory.
 * registerPlaybackScenes registers the now-playing placeholder in both common storyboards and adds
 * the `player` routes, then calls registerVideoDetailScreens, which installs the detail-screen
 * factory and the `video:` and `playlist:` routes. The player route takes its queue from finished
 * downloads in the cache and its media player from the platform backend; each has a fallback built
 * here, so the route can still open a screen. A route handler returns false when it declines its
 * argument or cannot reach the screen it needs.
 */
#include "playback/screens/YCPlaybackScenes.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "playback/screens/KNVideoDetailViewController.h"
#include "playback/screens/YCAVPlayerPlaceholderViewController.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "service/YCGDataServiceGoogleYoutube.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"

namespace kinora {

namespace {

constexpr int kRouteQueueLimit = 12;

// Collects finished videos in the cache's own order and stops at the limit. For example, 20 cached
// videos of which 15 are finished give the first 12 finished ones. Null entries are skipped and do
// not count.
std::vector<YCAVPlayerVideo> routeQueue()
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    if (const auto& services = StoreServices::shared(); services.cache) {
        for (const auto& video : services.cache->videos()) {
            if (video && video->state() == KNVideoState::Finished)
                videos.push_back(video);
            // The size is checked after each push, so the loop ends as soon as the twelfth
            // finished video is added and does not scan the rest of the cache.
            if (int(videos.size()) == kRouteQueueLimit)
                break;
        }
    }
    auto queue = KNVideo::playerVideosOfVideos(videos);
    // When the cache is missing, holds no finished video, or the conversion yields nothing, three
    // numbered entries built below are used instead, so the player is never made with an empty
    // queue.
    if (!queue.empty())
        return queue;
    for (int i = 1; i <= 3; ++i)
        queue.push_back({ "", "Stand-in video " + std::to_string(i), "Kinora", nullptr, "kinora-standin:" + std::to_string(i) });
    return queue;
}

// Without a media backend the route still shows the screen, on a player that only
// counts time.
std::shared_ptr<platform::media::MediaPlayer> routePlayer()
{
    if (auto player = platform::media::makeMediaPlayer())
        return player;
    // Built once, on first use, and shared by every later call, so each player it makes has the
    // same fixed default duration and picture size.
    static const auto catalog = [] {
        auto made = std::make_shared<platform::media::ManualMediaCatalog>();
        made->setDefaultDuration(212.0);
        made->setPictureSize(std::pair { 640, 360 });
        return made;
    }();
    return catalog->makePlayer();
}

} // namespace

void registerPlaybackScenes()
{
    // The static flag makes repeated calls return at once, so storyboard scenes and routes are
    // added only once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad }) {
        platform::ui::Storyboard::registerScene(storyboard, "YCAVPlayerPlaceholderViewController",
            [] { return std::make_shared<YCAVPlayerPlaceholderViewController>(); });
    }
    // `player:carousel` opens it with the carousel shown.
    const auto open = [](KNTabBarController& tabBar, const std::string& argument) {
        if (!argument.empty() && argument != "carousel")
            return false;
        auto screen = YCAVPlayerViewController::make(YCAVPlayerController::make(routeQueue(), 0, routePlayer()));
        // make returns none for an empty queue or when there is no media backend; the route then
        // reports failure.
        if (!screen)
            return false;
        tabBar.presentPlayer(screen);
        // The carousel is shown only after the tab bar has presented the screen.
        if (argument == "carousel")
            screen->showCarousel();
        return true;
    };
    // Both the bare name and the `player:` prefix lead to the same handler, so `player` and
    // `player:carousel` differ only in the argument passed.
    KNRoutes::add({ "player", "player", open });
    KNRoutes::add({ "player:", "player:carousel", open });

    registerVideoDetailScreens();
}

void registerVideoDetailScreens()
{
    YCViewControllerFactory::setFactory([](const KNVideoDetailRequest& request) -> std::shared_ptr<platform::ui::ViewController> {
        return KNVideoDetailViewController::make(request);
    });
    // `video:ID` fetches the entry and shows it on the featured tab, without playing.
    KNRoutes::add({ "video:", "video:ID", [](KNTabBarController& tabBar, const std::string& videoID) {
                       // Fails when the ID is empty or the featured tab cannot be selected;
                       // otherwise that tab becomes the current one.
                       if (videoID.empty() || !tabBar.showTabWithScreenIdentifier("KNFeaturedViewController"))
                           return false;
                       auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabBar.selectedViewController());
                       if (!navigation)
                           return false;
                       // Popping to the root first leaves the detail screen directly above the
                       // featured tab's root, whatever was pushed there before.
                       navigation->popToRootViewControllerAnimated(false);
                       navigation->pushViewController(KNVideoDetailViewController::make({ .videoID = videoID, .autoPlay = false }), false);
                       return true;
                   } });
    // `playlist:ID` shows the playlist of that ID (titled by its ID) on the featured tab,
    // without playing.
    KNRoutes::add({ "playlist:", "playlist:ID", [](KNTabBarController& tabBar, const std::string& playlistID) {
                       if (playlistID.empty() || !tabBar.showTabWithScreenIdentifier("KNFeaturedViewController"))
                           return false;
                       auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabBar.selectedViewController());
                       if (!navigation)
                           return false;
                       // A playlist-link entry is built from the ID alone. Its title is the ID,
                       // and its content source is the feed root followed by `api/playlists/` and
                       // the ID; for example, ID `PL1` gives feedRoot() + "api/playlists/PL1".
                       auto playlist = std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::PlaylistLink);
                       playlist->setTitle(playlistID);
                       playlist->setContentSource(YCGDataServiceGoogleYoutube::feedRoot() + "api/playlists/" + playlistID);
                       navigation->popToRootViewControllerAnimated(false);
                       navigation->pushViewController(KNVideoDetailViewController::make({ .playlist = playlist, .autoPlay = false }), false);
                       return true;
                   } });
}

} // namespace kinora
