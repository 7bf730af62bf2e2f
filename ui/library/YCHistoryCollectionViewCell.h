#pragma once

#include "ui/browse/YZCollectionViewCell.h"
#include "ui/library/YCHistoryCellProtocol.h"

namespace kinora {

// A watched video as a grid item.
class YCHistoryCollectionViewCell : public YZCollectionViewCell, public YCHistoryCellProtocol {
public:
    explicit YCHistoryCollectionViewCell(platform::ui::Rect frame = {});
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return titleLabel()->text(); }
};

} // namespace kinora
