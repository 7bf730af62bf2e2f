#pragma once

#include "ui/browse/YCBaseListDelegate.h"

#include <string>

namespace kinora {

// Activity rows: what happened, when, and the video it happened to (when the activity
// carries one inline); a tap opens that video.
class YCActivityListDelegate : public YCBaseListDelegate {
public:
    using YCBaseListDelegate::YCBaseListDelegate;
    // The text of an event type ("rated", ...), empty for any other.
    static std::string activityOfType(const std::string& type);

    std::string cellIdentifer() const override { return "KNActivityCell"; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    platform::ui::Size gridItemSize(double gridWidth) const override;
    // Five lines of text (a title of two): as tall as a grid item, where they all fit.
    std::optional<double> rowHeightForCellAtRow(YCBaseListViewController&, int row) override;
    void configureCell(YCBaseListViewController&, platform::ui::View& cell, int index) override;
    void didSelectAtIndex(YCBaseListViewController&, int index, bool accessory) override;
};

} // namespace kinora
