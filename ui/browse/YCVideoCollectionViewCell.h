#pragma once

#include "ui/browse/YCVideoCellParts.h"
#include "ui/browse/YZCollectionViewCell.h"

namespace kinora {

// A video item of the grid: the same parts as the table row, thumbnail filled by aspect.
class YCVideoCollectionViewCell : public YZCollectionViewCell {
public:
    explicit YCVideoCollectionViewCell(platform::ui::Rect frame = {});
    const YCVideoCellParts& parts() const { return m_parts; }
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return m_parts.titleLabel->text(); }

private:
    YCVideoCellParts m_parts;
};

} // namespace kinora
