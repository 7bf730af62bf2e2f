#include "ui/library/YCCacheListViewCell.h"

namespace kinora {

using namespace platform::ui;

YCCacheListViewCell::YCCacheListViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    addPartsTo(*contentView());
    setBackgroundColor(Color::clear());
    actionButton()->setFrame({ 0, 0, 30, 30 });
    setAccessoryView(actionButton());
}

void YCCacheListViewCell::layoutContent()
{
    layoutParts(contentView()->bounds().size, { 142, 80 });
}

} // namespace kinora
