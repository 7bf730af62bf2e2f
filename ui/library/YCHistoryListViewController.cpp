/*
 * Lists watched videos from the history service and fills each cell with title, author, duration,
 * time since last viewed, thumbnail and cache state. The cache state follows the quick-download
 * setting: with it, a button toggles the video in the cache; without it, a label marks cached
 * videos. Finished downloads and cache inserts or deletes reconfigure only the matching rows, in
 * the list and, while searching, in the search results. A quick-cache change reloads both, and the
 * history's enabled setting hides or shows the list and the search bar.
 */
#include "ui/library/YCHistoryListViewController.h"

#include "cache/CoreDataChange.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "service/YCStringUtil.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/library/YCLibraryCellStyle.h"
#include "ui/library/YCHistoryCollectionViewCell.h"
#include "ui/library/YCHistoryListViewCell.h"

namespace kinora {

using namespace platform::ui;

YCHistoryListViewController::YCHistoryListViewController()
{
    // History shows every outlet: the search bar, edit bar, clear button and edit button.
    setOutlets({ .searchBar = true, .editBar = true, .clearButton = true, .editButton = true });
}

std::shared_ptr<YCCoreDataService> YCHistoryListViewController::CDService() const
{
    // The same history service as historyService(), typed as the base service the list controller
    // asks for.
    return StoreServices::shared().history;
}

std::shared_ptr<YCCoreDataHistoryService> YCHistoryListViewController::historyService() const
{
    return StoreServices::shared().history;
}

std::shared_ptr<TableViewCell> YCHistoryListViewController::makeTableCell() const
{
    return std::make_shared<YCHistoryListViewCell>(kCellIdentifier);
}

std::shared_ptr<CollectionViewCell> YCHistoryListViewController::makeGridCell() const
{
    return std::make_shared<YCHistoryCollectionViewCell>();
}

void YCHistoryListViewController::viewDidLoad()
{
    YCCoreDataListViewController::viewDidLoad();
    setTitle(localized("History"));
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<YCHistoryListViewController> weak = std::static_pointer_cast<YCHistoryListViewController>(shared_from_this());
    // on wraps a member function into an observer callback that holds the controller weakly and
    // does nothing once it is gone.
    auto on = [weak](void (YCHistoryListViewController::*handler)(const platform::Notification&)) {
        return [weak, handler](const platform::Notification& notification) {
            if (auto self = weak.lock())
                ((*self).*handler)(notification);
        };
    };
    m_observers.push_back(center.addObserver(KNVideoDownloadFinishedNotification, on(&YCHistoryListViewController::onDownloadFinished)));
    // Only the cache service's deletions concern the cells; the history's own reach the
    // list through its live list.
    m_observers.push_back(center.addObserver(KNCoreDataVideoDeletedNotification, on(&YCHistoryListViewController::onCachedVideoChanged)));
    // A video queued for another process (one that runs the downloads) is announced by
    // its insert only.
    m_observers.push_back(center.addObserver(KNCoreDataVideoInsertedNotification, on(&YCHistoryListViewController::onCachedVideoChanged)));
    m_observers.push_back(center.addObserver(KNVideoDownloadQuickCacheChangedNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->onQuickCacheChanged();
    }));
    m_observers.push_back(center.addObserver(YCCoreDataHistoryEnableChangedNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->onHistoryEnableChanged();
    }));
    // Applied once at load, so the list and the search bar start in the current enabled state.
    onHistoryEnableChanged();
}

void YCHistoryListViewController::configureCell(View& cell, const IndexPath& path, YZListViewProtocol& list)
{
    auto* parts = dynamic_cast<YCHistoryCellProtocol*>(&cell);
    auto item = std::dynamic_pointer_cast<KNHistoryVideo>(objectAtIndexPath(path, list));
    if (!parts || !item)
        return;
    parts->titleLabel()->setText(item->title());
    parts->authorLabel()->setText(item->author());
    parts->durationLabel()->setText(YCStringUtil::formatDurationWithNumber(static_cast<double>(item->duration())));
    // Videos with no last view show an empty text.
    parts->lastViewLabel()->setText(item->lastView() ? YCStringUtil::timeAgoSinceDate(*item->lastView()) : std::string());
    YCLibraryCellStyle::loadThumbnail(parts->thumbnailView(), parts->shownThumbnailURL(), item->thumbnailUrl(), true, &imageLoadingQueue());

    const auto cache = StoreServices::shared().cache;
    // With quick download, the button shows whether the video is added to the cache. Without it,
    // only a label appears, and only for videos already cached. A missing cache service reads as
    // neither added nor cached.
    if (YCVideoDownloadService::quickDownload()) {
        parts->cacheButton()->setHidden(false);
        parts->cacheLabel()->setHidden(true);
        parts->cacheButton()->setSelected(cache && cache->isVideoWithIDAdded(item->videoID()));
    } else {
        parts->cacheButton()->setHidden(true);
        parts->cacheLabel()->setHidden(!(cache && cache->isVideoWithIDCached(item->videoID())));
    }
    // The cache button is forwarded to the cell's accessory; selectItemAtIndexPath handles the
    // accessory case as a cache toggle.
    forwardButtonToAccessory(*parts->cacheButton(), cell);
    cell.setNeedsLayout();
}

void YCHistoryListViewController::selectItemAtIndexPath(const IndexPath& path, YZListViewProtocol& list, bool accessory)
{
    auto item = std::dynamic_pointer_cast<KNHistoryVideo>(objectAtIndexPath(path, list));
    if (!item)
        return;
    // A plain tap pushes the video's detail screen, set to play at once.
    if (!accessory) {
        if (auto navigation = navigationController())
            navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .historyVideo = item, .autoPlay = true }), true);
        return;
    }
    // Without quick download the accessory does nothing, matching the hidden button.
    if (!YCVideoDownloadService::quickDownload())
        return;
    const auto cache = StoreServices::shared().cache;
    if (!cache)
        return;
    // The cell changes when the store announces the insert or the delete.
    if (auto video = cache->videoOfID(item->videoID()))
        cache->deleteObject(video);
    else if (auto downloads = YCVideoDownloadService::sharedService())
        downloads->downloadHistoryVideo(*item);
}

void YCHistoryListViewController::onDownloadFinished(const platform::Notification& notification)
{
    // The finished video's ID is read from the "video" entry of userInfo; a notification without
    // that entry changes no cell.
    const auto it = notification.userInfo.find("video");
    if (it != notification.userInfo.end())
        configureCellOfVideoID(it->second["videoID"].stringValue());
}

void YCHistoryListViewController::onCachedVideoChanged(const platform::Notification& notification)
{
    const auto cache = StoreServices::shared().cache;
    // Inserts and deletes from any store other than the cache service are ignored.
    if (!cache || notification.object != static_cast<const YCCoreDataService*>(cache.get()))
        return;
    auto change = CoreDataChange::of(notification);
    // Changes whose object is not a KNVideo are ignored.
    if (auto video = change ? std::dynamic_pointer_cast<KNVideo>(change->object) : nullptr)
        configureCellOfVideoID(video->videoID());
}

void YCHistoryListViewController::onQuickCacheChanged()
{
    // A quick-cache change switches every row between button and label, so whole lists reload
    // rather than single cells.
    if (auto* list = listView())
        list->reloadData();
    if (auto search = searchResultsTableView(); search && searching())
        search->reloadData();
}

void YCHistoryListViewController::onHistoryEnableChanged()
{
    const auto service = historyService();
    // A missing history service counts as disabled.
    const bool enabled = service && service->enabled();
    if (auto* list = listView())
        list->scrollView().setHidden(!enabled);
    // Searching a hidden history would show it after all.
    if (auto bar = searchBar()) {
        if (!enabled && searching())
            searchBarCancelButtonClicked(*bar);
        bar->setHidden(!enabled);
    }
}

void YCHistoryListViewController::configureCellOfVideoID(const std::string& videoID)
{
    // The main list is searched, and the search results too, but only while searching. In each
    // list only the first row with the video ID is reconfigured, and only when the list returns a
    // cell for it.
    for (YZListViewProtocol* list : { listView(), static_cast<YZListViewProtocol*>(searchResultsTableView().get()) }) {
        if (!list || (list != listView() && !searching()))
            continue;
        const auto items = objectsInListView(*list);
        for (std::size_t row = 0; row < items.size(); ++row) {
            auto item = std::static_pointer_cast<KNHistoryVideo>(items[row]);
            if (item->videoID() != videoID)
                continue;
            const IndexPath path { 0, static_cast<int>(row) };
            if (auto cell = list->cellForItemAtIndexPath(path))
                configureCell(*cell, path, *list);
            break;
        }
    }
}

} // namespace kinora
