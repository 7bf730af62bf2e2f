#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "ui/browse/YCBaseListDelegate.h"
#include "ui/browse/YCVideoCellParts.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCCoreDataCacheService;
class YCVideoDownloadService;

// Video rows: display strings, rating, cache state; a tap opens the video, the cache
// button queues it for download (or removes it from the store).
class YCVideoListDelegate : public YCBaseListDelegate {
public:
    explicit YCVideoListDelegate(std::weak_ptr<YCBaseListViewController> list = {});

    std::string cellIdentifer() const override { return "KNVideoCell"; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    platform::ui::Size gridItemSize(double gridWidth) const override;
    void configureCell(YCBaseListViewController&, platform::ui::View& cell, int index) override;
    void didSelectAtIndex(YCBaseListViewController&, int index, bool accessory) override;

    // Fills the first visible cell showing the video again.
    void configureCellOfVideoID(const std::string& videoID);
    // The rating's thumb and text for likes and dislikes: green (true) or red, and "N%".
    static std::pair<bool, std::string> ratingOf(double likes, double dislikes);

private:
    static const YCVideoCellParts* partsOf(platform::ui::View& cell);
    void refreshVisibleCells();

    std::weak_ptr<YCCoreDataCacheService> m_coreDataService;
    std::weak_ptr<YCVideoDownloadService> m_downloadService;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
