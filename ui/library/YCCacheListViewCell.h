#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/library/YCCacheCellProtocol.h"

namespace kinora {

// A cached video as a table row; its detail button opens the video's actions.
class YCCacheListViewCell : public platform::ui::TableViewCell, public YCCacheCellProtocol {
public:
    explicit YCCacheListViewCell(std::string reuseIdentifier);
    void layoutContent() override;
    std::string accessibilityLabel() const override { return titleLabel()->text(); }
};

} // namespace kinora
