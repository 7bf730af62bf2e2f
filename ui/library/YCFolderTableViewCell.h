#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/library/YCFolderCellProtocol.h"

namespace kinora {

// A folder as a table row, with a detail button for its actions.
class YCFolderTableViewCell : public platform::ui::TableViewCell, public YCFolderCellProtocol {
public:
    explicit YCFolderTableViewCell(std::string reuseIdentifier);
    void layoutContent() override;
    std::string accessibilityLabel() const override { return nameLabel()->text(); }
};

} // namespace kinora
