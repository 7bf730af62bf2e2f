#include "ui/library/YCCacheNavigationController.h"

#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/RunLoop.h"
#include "ui/chrome/KNScenes.h"
#include "ui/library/YCFoldersViewController.h"

namespace kinora {

YCCacheNavigationController::YCCacheNavigationController()
    : YCNavigationController(KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCFoldersViewController::kStoryboardIdentifier))
{
    // The handler holds this controller by pointer: the token unregisters it when it goes.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(KNVideoDownloadVideosChangedNotification,
        [this](const platform::Notification&) { onDownloadingVideoChanged(); });
    // The tab's item is given after construction; the badge shows from the start, not
    // only once the tab has been opened or a download changed.
    std::weak_ptr<int> alive = m_alive;
    platform::RunLoop::main().post([this, alive] {
        if (alive.lock())
            onDownloadingVideoChanged();
    });
}

void YCCacheNavigationController::viewWillAppear(bool animated)
{
    YCNavigationController::viewWillAppear(animated);
    onDownloadingVideoChanged();
}

void YCCacheNavigationController::onDownloadingVideoChanged()
{
    const auto downloads = YCVideoDownloadService::sharedService();
    badgeDownloads(downloads ? static_cast<int>(downloads->downloadingVideos().size()) : 0);
}

void YCCacheNavigationController::badgeDownloads(int count)
{
    const auto item = tabBarItem();
    if (!item)
        return;
    if (count > 0)
        item->setBadgeValue(std::to_string(count));
    else
        item->setBadgeValue(std::nullopt);
}

} // namespace kinora
