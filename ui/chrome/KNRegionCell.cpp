/*
 * Makes a default-style table row whose text label uses a 17-point bold system font.
 */
#include "ui/chrome/KNRegionCell.h"

namespace kinora {

KNRegionCell::KNRegionCell(const std::string& reuseIdentifier)
    : TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier)
{
    textLabel()->setFont(platform::ui::Font::boldSystemFontOfSize(17));
}

} // namespace kinora
