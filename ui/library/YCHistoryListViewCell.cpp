/*
 * Shows a watched video as a table row: the shared parts are added once and laid out with a 142 by
 * 80 thumbnail.
 */
#include "ui/library/YCHistoryListViewCell.h"

namespace kinora {

using namespace platform::ui;

YCHistoryListViewCell::YCHistoryListViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    addPartsTo(*contentView());
    // The table's own background shows through.
    setBackgroundColor(Color::clear());
}

void YCHistoryListViewCell::layoutContent()
{
    layoutParts(contentView()->bounds().size, { 142, 80 });
}

} // namespace kinora
