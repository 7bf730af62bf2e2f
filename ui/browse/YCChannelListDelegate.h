#pragma once

#include "ui/browse/YCBaseListDelegate.h"

namespace kinora {

// Channel rows: title, description ("No description." when empty), upload count; any
// tap opens the channel page.
class YCChannelListDelegate : public YCBaseListDelegate {
public:
    using YCBaseListDelegate::YCBaseListDelegate;
    std::string cellIdentifer() const override { return "KNChannelCell"; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    platform::ui::Size gridItemSize(double gridWidth) const override;
    void configureCell(YCBaseListViewController&, platform::ui::View& cell, int index) override;
    void didSelectAtIndex(YCBaseListViewController&, int index, bool accessory) override;
};

} // namespace kinora
