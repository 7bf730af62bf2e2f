/*
 * A grid cell that puts the shared cached-video parts on its content view over the grouped
 * background. It uses a 160 by 100 thumbnail.
 */
#include "ui/library/YCCacheCollectionViewCell.h"

#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLibraryCellStyle.h"

namespace kinora {

using namespace platform::ui;

YCCacheCollectionViewCell::YCCacheCollectionViewCell(Rect frame)
    : YZCollectionViewCell(frame)
{
    addPartsTo(*contentView());
    setBackgroundColor(YCPalette::groupedCellBackgroundColor());
    YCLibraryCellStyle::styleDetailButton(*detailButton());
}

void YCCacheCollectionViewCell::layoutSubviews()
{
    YZCollectionViewCell::layoutSubviews();
    Size content = contentView()->bounds().size;
    // The 34 points taken here plus the 5-point margin end the text 39 points in from the
    // content's right edge.
    content.width -= 34;
    layoutParts(content, { 160, 100 });
}

} // namespace kinora
