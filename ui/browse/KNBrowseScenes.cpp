/*
 * Registers the browse screens' factories under the four common and main storyboards. It also
 * installs the comment and channel factories of YCViewControllerFactory and adds the link routes.
 * Each route handler receives the tab bar and the text after its prefix, and returns whether it
 * showed something. Most routes push a new screen onto the featured tab after popping that tab to
 * its root; search instead reuses the search tab's existing search screen. A static flag makes
 * repeat calls do nothing.
 */
#include "ui/browse/KNBrowseScenes.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/foundation/StringUtilities.h"
#include "service/YCGDataServiceGoogleYoutube.h"
#include "ui/browse/KNAccountScenes.h"
#include "ui/browse/KNBrowseTables.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/KNCategoriesDetailViewController.h"
#include "ui/browse/KNCategoriesViewController.h"
#include "ui/browse/KNFeaturedSelectionViewController.h"
#include "ui/browse/KNFeaturedViewController.h"
#include "ui/browse/YCBaseCollectionViewController.h"
#include "ui/browse/YCBaseTableViewController.h"
#include "ui/browse/YCChannelDetaiViewController.h"
#include "ui/browse/YCCommentEditViewController.h"
#include "ui/browse/YCSearchFilterViewController.h"
#include "ui/browse/YCSearchNavigationController.h"
#include "ui/browse/YCSearchSuggestionViewController.h"
#include "ui/browse/YCSearchViewController.h"
#include "ui/browse/YCViewControllerFactory.h"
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
    // Fails when no tab has the featured screen; otherwise the stack is popped without animation,
    // so a routed screen lands right above the featured root.
    if (!tabBar.showTabWithScreenIdentifier("KNFeaturedViewController"))
        return nullptr;
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
    if (navigation)
        navigation->popToRootViewControllerAnimated(false);
    return navigation;
}

// The search screen of the search tab, selected, back at its first screen.
std::shared_ptr<YCSearchViewController> searchScreen(KNTabBarController& tabBar)
{
    if (!tabBar.showTabWithScreenIdentifier(YCSearchViewController::kStoryboardIdentifier))
        return nullptr;
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
    if (!navigation)
        return nullptr;
    // The stack is searched from the bottom; popping to the search screen drops anything pushed
    // over it.
    for (const auto& screen : navigation->viewControllers())
        if (auto search = std::dynamic_pointer_cast<YCSearchViewController>(screen)) {
            navigation->popToViewController(search, false);
            // Loading the view here makes searchField() available even for a tab that has never
            // been shown.
            search->view();
            return search;
        }
    return nullptr;
}

bool push(KNTabBarController& tabBar, const std::shared_ptr<ViewController>& screen)
{
    // Returns false, and pushes nothing, when there is no featured tab or no screen.
    auto navigation = featuredNavigation(tabBar);
    if (!navigation || !screen)
        return false;
    navigation->pushViewController(screen, false);
    return true;
}

} // namespace

void registerBrowseScenes()
{
    // Second and later calls return at once, so no scene or route is added twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The shared scenes and the account scenes are registered before the browse scenes.
    KNScenes::registerScenes();
    registerAccountScenes();
    // Each of these screens is registered under all four storyboards, so either device finds them
    // in either storyboard.
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad, KNScenes::kMainStoryboardPhone, KNScenes::kMainStoryboardPad }) {
        Storyboard::registerScene(storyboard, "KNFeaturedViewController", [] { return std::make_shared<KNFeaturedViewController>(); });
        Storyboard::registerScene(storyboard, "KNFeaturedSelectionViewController", [] { return std::make_shared<KNFeaturedSelectionViewController>(); });
        Storyboard::registerScene(storyboard, "KNCategoriesViewController", [] { return std::make_shared<KNCategoriesViewController>(); });
        Storyboard::registerScene(storyboard, "YMCategoryBrowseViewController", [] { return std::make_shared<YMCategoryBrowseViewController>(); });
        Storyboard::registerScene(storyboard, "YCBaseTableViewController", [] { return std::make_shared<YCBaseTableViewController>(); });
        Storyboard::registerScene(storyboard, YCSearchNavigationController::kStoryboardIdentifier, [] {
            auto navigation = std::make_shared<YCSearchNavigationController>();
            // The search screen opens links before its tab was ever shown: it must know its
            // navigation controller (and tab bar) from the start.
            navigation->view();
            return navigation;
        });
        Storyboard::registerScene(storyboard, YCSearchViewController::kStoryboardIdentifier, [] { return YCSearchViewController::make(); });
        Storyboard::registerScene(storyboard, YCSearchSuggestionViewController::kStoryboardIdentifier, [] { return std::make_shared<YCSearchSuggestionViewController>(); });
        Storyboard::registerScene(storyboard, YCSearchFilterViewController::kStoryboardIdentifier, [] { return std::make_shared<YCSearchFilterViewController>(); });
        Storyboard::registerScene(storyboard, YCChannelDetaiViewController::kStoryboardIdentifier, [] { return std::make_shared<YCChannelDetaiViewController>(); });
    }
    // The comment editor is registered only in the phone's common storyboard, and the collection
    // screen only in the tablet's.
    Storyboard::registerScene(KNScenes::kCommonStoryboardPhone, YCCommentEditViewController::kStoryboardIdentifier,
        [] { return std::make_shared<YCCommentEditViewController>(); });
    // Without a video no composer is made; replyTo is passed on as it comes.
    YCViewControllerFactory::setCommentFactory([](std::shared_ptr<const platform::gdata::Entry> video, std::shared_ptr<const platform::gdata::Entry> replyTo) -> std::shared_ptr<ViewController> {
        if (!video)
            return nullptr;
        auto composer = YCCommentEditViewController::init();
        composer->setVideo(std::move(video));
        composer->setCommentToReply(std::move(replyTo));
        return composer;
    });
    YCViewControllerFactory::setChannelFactory([](std::shared_ptr<const platform::gdata::Entry> channel, const std::string& userId) -> std::shared_ptr<ViewController> {
        // A channel entry or a user id that is not blank is needed; no entry and a user id of only
        // spaces gives nullptr.
        if (!channel && platform::trimmed(userId).empty())
            return nullptr;
        auto page = YCChannelDetaiViewController::init();
        page->setChannel(std::move(channel));
        page->setUserId(userId);
        return page;
    });
    Storyboard::registerScene(KNScenes::kCommonStoryboardPad, "YCBaseCollectionViewController", [] { return std::make_shared<YCBaseCollectionViewController>(); });

    KNRoutes::add({ "categories", "categories", [](KNTabBarController& tabBar, const std::string&) {
                       return push(tabBar, std::make_shared<KNCategoriesViewController>());
                   } });
    KNRoutes::add({ "category:", "category:CODE", [](KNTabBarController& tabBar, const std::string& code) {
                       // The category table is read afresh and scanned in order; an unknown code
                       // makes the route return false.
                       for (const auto& [title, categoryCode] : KNBrowseTables::categories())
                           if (categoryCode == code)
                               return push(tabBar, std::make_shared<KNCategoriesDetailViewController>(title, code));
                       return false;
                   } });
    KNRoutes::add({ "movies", "movies", [](KNTabBarController& tabBar, const std::string&) {
                       return push(tabBar, std::make_shared<YMCategoryBrowseViewController>());
                   } });
    KNRoutes::add({ "movies:", "movies:GENRE", [](KNTabBarController& tabBar, const std::string& code) {
                       // Genres are matched by code in the same way, and an unknown code also
                       // returns false.
                       for (const auto& genre : KNBrowseTables::genres())
                           if (genre.code == code)
                               return push(tabBar, std::make_shared<YMBrowseViewController>(genre.name, genre.code));
                       return false;
                   } });
    // A search of the text, as the search button would run it (videos, default filters).
    KNRoutes::add({ "search:", "search:TEXT", [](KNTabBarController& tabBar, const std::string& text) {
                       auto search = searchScreen(tabBar);
                       // Fails when the search tab or its field is missing, or when the text is
                       // blank.
                       if (!search || !search->searchField() || platform::trimmed(text).empty())
                           return false;
                       search->searchField()->setText(text);
                       // Filters are reset before searching, so a link always searches with the
                       // default filters.
                       search->resetFilters();
                       search->search();
                       return true;
                   } });
    KNRoutes::add({ "channel:", "channel:USER", [](KNTabBarController& tabBar, const std::string& user) {
                       auto page = YCViewControllerFactory::newChannelDetailViewController(nullptr, user);
                       // If no page is made, the route returns false without touching the featured
                       // tab.
                       return page && push(tabBar, page);
                   } });
    // Any list under the feed root as a video list (the stand-in's test feeds, for one).
    KNRoutes::add({ "feed:", "feed:PATH", [](KNTabBarController& tabBar, const std::string& path) {
                       const std::string root = YCGDataServiceGoogleYoutube::feedRoot();
                       std::string relative = path;
                       // For "/feeds/standard/top" the leading slash goes and then "feeds/",
                       // leaving "standard/top" as both the path after the root and the title. An
                       // argument of only slashes or only "feeds/" ends empty and fails.
                       while (!relative.empty() && relative.front() == '/')
                           relative.erase(0, 1);
                       // rfind with position 0 only matches at the start, so this is a prefix test
                       // that strips a single "feeds/".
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
