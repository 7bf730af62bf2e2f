/*
 * Maps the rows of the account table's list section to title keys and to the screens they open.
 * titleKey supplies the localization key for both the table cell's text and the opened screen's
 * title. makeList builds one screen per row. Every row except subscriptions becomes a list screen
 * over a FeedAddresses::myFeed path, marked as needing the account.
 */
#include "ui/browse/KNAccountLists.h"

#include "core/Localized.h"
#include "service/FeedAddresses.h"
#include "ui/browse/KNSubscriptionsViewController.h"
#include "ui/browse/YCBaseTableFactory.h"

namespace kinora {

const char* KNAccountLists::titleKey(int row)
{
    switch (row) {
    case Subscriptions:
        return "Subscriptions";
    case Favorites:
        return "Favorites";
    case WatchLater:
        return "Watch_Later";
    case Playlists:
        return "Playlists";
    case Uploads:
        return "My_Uploads";
    // Out-of-range rows, Count included, give an empty key instead of failing.
    default:
        return "";
    }
}

std::shared_ptr<platform::ui::ViewController> KNAccountLists::makeList(int row, const std::shared_ptr<platform::ui::ViewController>& from)
{
    std::shared_ptr<YCBaseListViewController> list;
    switch (row) {
    case Subscriptions:
        // Returns early, so the subscriptions scene skips the auth flag and the title set below.
        return KNSubscriptionsViewController::init();
    case Favorites:
        list = YCBaseTableFactory::videoListViewControllerWithURL(FeedAddresses::myFeed("favorites"), true, from);
        break;
    case WatchLater: {
        list = YCBaseTableFactory::videoListViewControllerWithURL(FeedAddresses::myFeed("watch_later"), true, from);
        // The query is copied, changed and set back whole, so the list takes the new order through
        // its setter.
        auto query = *list->feedsQuery();
        query.setParameter("orderby", "reversedPosition");
        list->setFeedsQuery(std::move(query));
        list->setPageSize(FeedAddresses::kWatchLaterPageSize);
        break;
    }
    case Playlists:
        list = YCBaseTableFactory::playlistListViewControllerWithURL(FeedAddresses::myFeed("playlists"), true, false, from);
        break;
    case Uploads:
        list = YCBaseTableFactory::videoListViewControllerWithURL(FeedAddresses::myFeed("uploads"), true, from);
        break;
    default:
        // Unknown rows open nothing.
        return nullptr;
    }
    // Reached only for the four feed-backed lists.
    list->setAuthRequired(true);
    list->setTitle(localized(titleKey(row)));
    return list;
}

} // namespace kinora
