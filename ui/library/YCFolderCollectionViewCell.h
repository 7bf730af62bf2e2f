#pragma once

#include "ui/browse/YZCollectionViewCell.h"
#include "ui/library/YCFolderCellProtocol.h"

namespace kinora {

// A folder as a grid item, its detail button showing.
class YCFolderCollectionViewCell : public YZCollectionViewCell, public YCFolderCellProtocol {
public:
    explicit YCFolderCollectionViewCell(platform::ui::Rect frame = {});
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return nameLabel()->text(); }
};

} // namespace kinora
