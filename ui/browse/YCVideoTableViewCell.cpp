/*
 * Builds the table row from the shared cell parts and lays them out: a 142 by 80 thumbnail, a text
 * column from x 155, and the cache button, cached mark and rating at the right.
 */
#include "ui/browse/YCVideoTableViewCell.h"

namespace kinora {

using namespace platform::ui;

YCVideoTableViewCell::YCVideoTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    m_parts.addTo(*contentView());
    // The table's own background shows through: one fill less for every row drawn.
    setBackgroundColor(platform::ui::Color::clear());
}

void YCVideoTableViewCell::layoutContent()
{
    const Rect b = contentView()->bounds();
    const double right = b.width() - 5;
    m_parts.imageView->setFrame({ 5, 5, 142, 80 });
    const double x = 155;
    // At width 320, right is 315: title and author get 315 - 36 - 155 = 124, clear of the cache
    // button, and views get 100, leaving the rating 259 to 315.
    const double textWidth = std::max(0.0, right - 36 - x);
    m_parts.titleLabel->setFrame({ x, 4, textWidth, 36 });
    m_parts.authorLabel->setFrame({ x, 42, textWidth, 16 });
    m_parts.viewCountLabel->setFrame({ x, 60, std::max(0.0, right - 60 - x), 16 });
    m_parts.ratingThumbGreen->setFrame({ right - 56, 60, 14, 16 });
    m_parts.ratingThumbRed->setFrame({ right - 56, 60, 14, 16 });
    m_parts.ratingLabel->setFrame({ right - 40, 60, 40, 16 });
    m_parts.cacheButton->setFrame({ right - 32, 4, 32, 32 });
    // The mark overlaps the cache button's area, but configuring shows only one of the two.
    m_parts.cahcedLabel->setFrame({ right - 60, 10, 60, 16 });
    m_parts.placeDurationBadge();
}

} // namespace kinora
