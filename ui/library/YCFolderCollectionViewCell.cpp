#include "ui/library/YCFolderCollectionViewCell.h"

#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLibraryCellStyle.h"

namespace kinora {

using namespace platform::ui;

YCFolderCollectionViewCell::YCFolderCollectionViewCell(Rect frame)
    : YZCollectionViewCell(frame)
{
    addPartsTo(*contentView());
    setBackgroundColor(YCPalette::groupedCellBackgroundColor());
    YCLibraryCellStyle::styleDetailButton(*detailButton());
}

void YCFolderCollectionViewCell::layoutSubviews()
{
    YZCollectionViewCell::layoutSubviews();
    Size content = contentView()->bounds().size;
    // The detail button sits in the bottom-right corner; the badge stays clear of it.
    content.width -= 34;
    layoutParts(content, { 160, 100 });
}

} // namespace kinora
