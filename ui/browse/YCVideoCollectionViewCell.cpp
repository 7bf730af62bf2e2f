/*
 * Builds the grid item for a video from the shared cell parts and lays them out on a fixed grid: a
 * 160 by 100 thumbnail at the left, a text column from x 172, and the cache button and cached mark
 * at the right edge.
 */
#include "ui/browse/YCVideoCollectionViewCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCVideoCollectionViewCell::YCVideoCollectionViewCell(Rect frame)
    : YZCollectionViewCell(frame)
{
    m_parts.addTo(*contentView());
    setBackgroundColor(YCPalette::groupedCellBackgroundColor());
}

void YCVideoCollectionViewCell::layoutSubviews()
{
    YZCollectionViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double right = b.width() - 5;
    m_parts.imageView->setFrame({ 5, 5, 160, 100 });
    const double x = 172;
    // This leaves 36 points for the 32-point cache button and a gap; at width 300, right is 295
    // and the title gets 295 - 36 - 172 = 87, never less than zero.
    const double textWidth = std::max(0.0, right - 36 - x);
    m_parts.titleLabel->setFrame({ x, 4, textWidth, 36 });
    m_parts.authorLabel->setFrame({ x, 44, std::max(0.0, right - x), 16 });
    m_parts.viewCountLabel->setFrame({ x, 64, std::max(0.0, right - x), 16 });
    // Both thumbs share one frame, and configuring the cell hides one of them.
    m_parts.ratingThumbGreen->setFrame({ x, 86, 14, 16 });
    m_parts.ratingThumbRed->setFrame({ x, 86, 14, 16 });
    m_parts.ratingLabel->setFrame({ x + 16, 86, 44, 16 });
    m_parts.cacheButton->setFrame({ right - 32, 4, 32, 32 });
    m_parts.cahcedLabel->setFrame({ right - 60, 86, 60, 16 });
    // This runs after the thumbnail frame is set, since the badge is placed on its corner.
    m_parts.placeDurationBadge();
}

} // namespace kinora
