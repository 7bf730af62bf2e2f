#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/library/YCHistoryCellProtocol.h"

namespace kinora {

// A watched video as a table row.
class YCHistoryListViewCell : public platform::ui::TableViewCell, public YCHistoryCellProtocol {
public:
    explicit YCHistoryListViewCell(std::string reuseIdentifier);
    void layoutContent() override;
    std::string accessibilityLabel() const override { return titleLabel()->text(); }
};

} // namespace kinora
