#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/browse/YZCollectionViewCell.h"

#include <memory>

namespace kinora {

// A grid item that shows a table row of the same entry kind, so one row layout serves
// both list views.
class YCHostingCollectionViewCell : public YZCollectionViewCell {
public:
    explicit YCHostingCollectionViewCell(std::shared_ptr<platform::ui::TableViewCell> row);
    const std::shared_ptr<platform::ui::TableViewCell>& row() const { return m_row; }
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return m_row->accessibilityLabel(); }

private:
    std::shared_ptr<platform::ui::TableViewCell> m_row;
};

} // namespace kinora
