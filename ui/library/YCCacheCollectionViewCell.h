#pragma once

#include "ui/browse/YZCollectionViewCell.h"
#include "ui/library/YCCacheCellProtocol.h"

namespace kinora {

// A cached video as a grid item; the grid's detail button opens its actions.
class YCCacheCollectionViewCell : public YZCollectionViewCell, public YCCacheCellProtocol {
public:
    explicit YCCacheCollectionViewCell(platform::ui::Rect frame = {});
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return titleLabel()->text(); }
};

} // namespace kinora
