/*
 * Wraps a table row inside a grid cell's content view, with no separator and the grouped cell
 * background, and stretches the row over the whole content view on every layout.
 */
#include "ui/browse/YCHostingCollectionViewCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCHostingCollectionViewCell::YCHostingCollectionViewCell(std::shared_ptr<TableViewCell> row)
    : m_row(std::move(row))
{
    m_row->setSeparatorForTable(false, Color::clear(), 0);
    m_row->setBackgroundColor(YCPalette::groupedCellBackgroundColor());
    contentView()->addSubview(m_row);
}

void YCHostingCollectionViewCell::layoutSubviews()
{
    YZCollectionViewCell::layoutSubviews();
    m_row->setFrame(contentView()->bounds());
}

} // namespace kinora
