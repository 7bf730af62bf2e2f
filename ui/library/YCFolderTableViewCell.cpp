/*
 * Shows a folder as a table row: the shared parts go into the content view once, beside a
 * detail-disclosure button, and are laid out with a 142 by 80 thumbnail.
 */
#include "ui/library/YCFolderTableViewCell.h"

namespace kinora {

using namespace platform::ui;

YCFolderTableViewCell::YCFolderTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    addPartsTo(*contentView());
    setBackgroundColor(Color::clear());
    setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
}

void YCFolderTableViewCell::layoutContent()
{
    layoutParts(contentView()->bounds().size, { 142, 80 });
}

} // namespace kinora
