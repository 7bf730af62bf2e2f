/*
 * Fills video cells of either the table or the grid from feed entries and handles their taps.
 * configureCell writes titles, rating and cache state into the shared parts. A tap on a row pushes
 * the detail screen, while the cache button goes through the list's accessory path to
 * didSelectAtIndex, which deletes the stored video or starts its download and then refills the
 * cell. Notifications from the download and store services refill one cell or every visible cell,
 * or reload the whole list.
 */
#include "ui/browse/YCVideoListDelegate.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/ui/NavigationController.h"
#include "service/FeedVideoConversion.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCVideoCollectionViewCell.h"
#include "ui/browse/YCVideoTableViewCell.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <cstdio>

namespace kinora {

using namespace platform::ui;

namespace {

constexpr Color kGreen = Color::rgba(0.43359375, 0.6796875, 0.19921875);
constexpr Color kRed = Color::rgba(0.85546875, 0.296875, 0.0859375);

} // namespace

YCVideoListDelegate::YCVideoListDelegate(std::weak_ptr<YCBaseListViewController> list)
    : YCBaseListDelegate(std::move(list))
    , m_coreDataService(StoreServices::shared().cache)
    , m_downloadService(YCVideoDownloadService::sharedService())
{
    // The download-finished handler expects a "video" entry carrying a "videoID" field; a
    // notification without it is ignored.
    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers hold this delegate by pointer: the tokens unregister them when it goes.
    m_observers.push_back(center.addObserver(KNVideoDownloadFinishedNotification, [this](const platform::Notification& n) {
        const auto it = n.userInfo.find("video");
        if (it != n.userInfo.end())
            configureCellOfVideoID(it->second["videoID"].stringValue());
    }));
    // A deletion names no video here, so every visible cell is refilled.
    m_observers.push_back(center.addObserver(KNCoreDataVideoDeletedNotification, [this](const platform::Notification&) { refreshVisibleCells(); }));
    // Quick-cache mode switches every row between the button and the cached mark, so the whole
    // list reloads rather than only the visible cells.
    m_observers.push_back(center.addObserver(KNVideoDownloadQuickCacheChangedNotification, [this](const platform::Notification&) {
        if (auto list = listViewController(); list && list->listView())
            list->listView()->reloadData();
    }));
}

std::shared_ptr<TableViewCell> YCVideoListDelegate::makeTableCell() const
{
    return std::make_shared<YCVideoTableViewCell>(cellIdentifer());
}

std::shared_ptr<CollectionViewCell> YCVideoListDelegate::makeGridCell() const
{
    return std::make_shared<YCVideoCollectionViewCell>();
}

// Width 610 gives two items of floor((610 - 10) / 2) = 300 points with a 10-point gap; width 500
// gives one item of 500.
Size YCVideoListDelegate::gridItemSize(double gridWidth) const
{
    // Two columns when they fit at 300 points, else one.
    const double columns = gridWidth >= 610 ? 2 : 1;
    return { std::floor((gridWidth - (columns - 1) * 10) / columns), 110 };
}

// Any other cell class gives null, and configureCell then leaves the cell alone.
const YCVideoCellParts* YCVideoListDelegate::partsOf(View& cell)
{
    if (auto* table = dynamic_cast<YCVideoTableViewCell*>(&cell))
        return &table->parts();
    if (auto* grid = dynamic_cast<YCVideoCollectionViewCell*>(&cell))
        return &grid->parts();
    return nullptr;
}

std::pair<bool, std::string> YCVideoListDelegate::ratingOf(double likes, double dislikes)
{
    const double total = likes + dislikes;
    // With no votes the rating shows green at 0%.
    if (total <= 0)
        return { true, "0%" };
    // Ties count as green. The percent is of the larger side, truncated: 30 likes and 10 dislikes
    // give 30 * 100 / 40 = 75, so (true, "75%"); 1 like and 2 dislikes give (false, "66%").
    const bool green = likes >= dislikes;
    const int percent = static_cast<int>((green ? likes : dislikes) * 100 / total);
    return { green, std::to_string(percent) + "%" };
}

void YCVideoListDelegate::configureCell(YCBaseListViewController& list, View& cell, int index)
{
    const auto* parts = partsOf(cell);
    auto entry = list.entryAtIndex(index);
    if (!parts || !entry)
        return;
    // The thumbnail goes through the list's image queue; an entry without a URL passes an empty
    // string.
    YZAsyncImageLoadQueue::loadImageView(parts->imageView, YCFeedStringGenerator::thumbnailUrlOfVideo(*entry).value_or(""), true, {}, &list.imageLoadingQueue());
    parts->titleLabel->setText(YCFeedStringGenerator::titleOfVideo(*entry));
    parts->durationLabel->setText(YCFeedStringGenerator::durationOfVideo(*entry));
    parts->authorLabel->setText(YCFeedStringGenerator::authorOfVideo(*entry));
    parts->viewCountLabel->setText(YCFeedStringGenerator::viewCountOfVideo(*entry));

    // Missing like and dislike counts read as zero.
    const auto likes = static_cast<double>(YCFeedStringGenerator::likeCountOfVideo(*entry).value_or(0));
    const auto dislikes = static_cast<double>(YCFeedStringGenerator::dislikeCountOfVideo(*entry).value_or(0));
    const auto [green, text] = ratingOf(likes, dislikes);
    parts->ratingThumbGreen->setHidden(!green);
    parts->ratingThumbRed->setHidden(green);
    parts->ratingLabel->setText(text);
    const Color colour = green ? kGreen : kRed;
    parts->ratingLabel->setTextColor(colour);
    parts->ratingLabel->setHighlightedTextColor(colour);
    // The thumb colours are set on every fill, whichever thumb is shown.
    parts->ratingThumbGreen->setTextColor(kGreen);
    parts->ratingThumbRed->setTextColor(kRed);

    const auto videoID = YCFeedStringGenerator::videoIdOfVideo(*entry).value_or("");
    auto store = m_coreDataService.lock();
    // In quick-download mode the button shows selected when the store has the video added;
    // otherwise only the cached mark can show, when the store reports the video cached. Without a
    // store or a video ID, a video reads as neither added nor cached.
    if (YCVideoDownloadService::quickDownload()) {
        parts->cahcedLabel->setHidden(true);
        parts->cacheButton->setHidden(false);
        parts->cacheButton->setSelected(store && !videoID.empty() && store->isVideoWithIDAdded(videoID));
    } else {
        parts->cacheButton->setHidden(true);
        parts->cahcedLabel->setHidden(!(store && !videoID.empty() && store->isVideoWithIDCached(videoID)));
    }
    // The cache button reaches the list as the row's accessory.
    if (parts->cacheButton->actionCountForEvents(ControlEventTouchUpInside) == 0) {
        std::weak_ptr<View> weakCell = cell.shared_from_this();
        std::weak_ptr<YCBaseListViewController> weakList = std::static_pointer_cast<YCBaseListViewController>(list.shared_from_this());
        parts->cacheButton->addAction([weakCell, weakList](Control&) {
            auto owner = weakCell.lock();
            auto listScreen = weakList.lock();
            if (!owner || !listScreen || !listScreen->listView())
                return;
            for (const auto& path : listScreen->listView()->indexPathsForVisibleItems())
                if (listScreen->listView()->cellForItemAtIndexPath(path) == owner) {
                    listScreen->accessoryTappedAtIndex(path.row);
                    return;
                }
        },
            ControlEventTouchUpInside);
    }
}

void YCVideoListDelegate::didSelectAtIndex(YCBaseListViewController& list, int index, bool accessory)
{
    auto entry = list.entryAtIndex(index);
    if (!entry)
        return;
    // A plain tap opens the detail screen, and the accessory (the cache button) toggles the stored
    // state.
    if (!accessory) {
        if (auto navigation = list.navigationController())
            navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .video = entry }), true);
        return;
    }
    auto store = m_coreDataService.lock();
    auto downloads = m_downloadService.lock();
    const auto videoID = YCFeedStringGenerator::videoIdOfVideo(*entry).value_or("");
    if (!store || videoID.empty())
        return;
    // A stored video is deleted. Otherwise a download starts at the quick-cache quality, but only
    // if the download service still exists and the entry converts to feed fields.
    if (auto video = store->videoOfID(videoID)) {
        store->deleteObject(video);
    } else if (downloads) {
        if (auto fields = feedVideoFieldsOfVideo(*entry))
            downloads->downloadVideo(*fields, KNVideo::qualityOfQualityCode(YCVideoDownloadService::quickCacheQualityCode()));
    }
    // The row is refilled at once so the button shows the new state.
    configureCellOfVideoID(videoID);
}

void YCVideoListDelegate::configureCellOfVideoID(const std::string& videoID)
{
    auto list = listViewController();
    if (!list || !list->listView())
        return;
    // An entry without an ID reads as an empty string, so an empty videoID matches such entries.
    for (const auto& path : list->listView()->indexPathsForVisibleItems()) {
        auto entry = list->entryAtIndex(path.row);
        if (!entry || YCFeedStringGenerator::videoIdOfVideo(*entry).value_or("") != videoID)
            continue;
        if (auto cell = list->listView()->cellForItemAtIndexPath(path)) {
            configureCell(*list, *cell, path.row);
            return;
        }
    }
}

void YCVideoListDelegate::refreshVisibleCells()
{
    auto list = listViewController();
    if (!list || !list->listView())
        return;
    // Visible paths for which the list view returns no cell are skipped.
    for (const auto& path : list->listView()->indexPathsForVisibleItems())
        if (auto cell = list->listView()->cellForItemAtIndexPath(path))
            configureCell(*list, *cell, path.row);
}

} // namespace kinora
