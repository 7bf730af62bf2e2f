#pragma once

#include "platform/ui/TableViewCell.h"
#include "ui/browse/YCVideoCellParts.h"

namespace kinora {

// A video row: thumbnail with its duration badge, title, author, views, rating and the
// one-tap cache button (or the "cached" mark).
class YCVideoTableViewCell : public platform::ui::TableViewCell {
public:
    explicit YCVideoTableViewCell(std::string reuseIdentifier);
    const YCVideoCellParts& parts() const { return m_parts; }
    void layoutContent() override;
    std::string accessibilityLabel() const override { return m_parts.titleLabel->text(); }

private:
    YCVideoCellParts m_parts;
};

} // namespace kinora
