/*
 * A table row that carries the shared cached-video parts over a clear background. It lays them out
 * across the whole content view with a 142 by 80 thumbnail.
 */
#include "ui/library/YCCacheListViewCell.h"

namespace kinora {

using namespace platform::ui;

YCCacheListViewCell::YCCacheListViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    addPartsTo(*contentView());
    setBackgroundColor(Color::clear());
    // Its detail button opens the video's actions.
    setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
}

void YCCacheListViewCell::layoutContent()
{
    layoutParts(contentView()->bounds().size, { 142, 80 });
}

} // namespace kinora
