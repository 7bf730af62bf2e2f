/*
 * Shows a watched video in the grid: the shared parts are laid out after the base layout, with a
 * 160 by 100 thumbnail.
 */
#include "ui/library/YCHistoryCollectionViewCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCHistoryCollectionViewCell::YCHistoryCollectionViewCell(Rect frame)
    : YZCollectionViewCell(frame)
{
    addPartsTo(*contentView());
    setBackgroundColor(YCPalette::groupedCellBackgroundColor());
}

void YCHistoryCollectionViewCell::layoutSubviews()
{
    YZCollectionViewCell::layoutSubviews();
    layoutParts(contentView()->bounds().size, { 160, 100 });
}

} // namespace kinora
