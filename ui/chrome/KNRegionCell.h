#pragma once

#include "platform/ui/TableViewCell.h"

namespace kinora {

// A region row: the region's flag in the image view and its name in the text label.
class KNRegionCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "KNRegionCell";
    explicit KNRegionCell(const std::string& reuseIdentifier = kReuseIdentifier);
};

} // namespace kinora
