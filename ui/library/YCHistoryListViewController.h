#pragma once

#include "cache/YCCoreDataHistoryService.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/library/YCCoreDataListViewController.h"

#include <string>
#include <vector>

namespace kinora {

class KNHistoryVideo;

// The watch history, newest first: a tap opens the video again in the detail screen and
// starts it; with quick download on, each row's button adds the video to the downloads
// or takes it out again. The list hides while the history is switched off.
class YCHistoryListViewController : public YCCoreDataListViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCHistoryListViewController";
    static constexpr const char* kCellIdentifier = "KNHistoryCell";

    YCHistoryListViewController();

    std::shared_ptr<YCCoreDataService> CDService() const override;
    std::string cellIdentifer() const override { return kCellIdentifier; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    void configureCell(platform::ui::View& cell, const IndexPath&, YZListViewProtocol& listView) override;
    void selectItemAtIndexPath(const IndexPath&, YZListViewProtocol& listView, bool accessory) override;

    void onDownloadFinished(const platform::Notification&);
    // A cached video was deleted or inserted: its row's download mark changes.
    void onCachedVideoChanged(const platform::Notification&);
    void onQuickCacheChanged();
    void onHistoryEnableChanged();
    // Configures the row of the first item with this ID again, in the list and in the
    // search results.
    void configureCellOfVideoID(const std::string& videoID);

    void viewDidLoad() override;

private:
    std::shared_ptr<YCCoreDataHistoryService> historyService() const;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
