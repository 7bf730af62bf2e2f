/*
 * Builds the parts of a folder cell: a thumbnail, a bold one-line name, a count line and a number
 * badge. The constructor styles each part and tags it for accessibility, addPartsTo puts the parts
 * into a cell's content view, and layoutParts sets their frames from the content size and the
 * thumbnail size.
 */
#include "ui/library/YCFolderCellProtocol.h"

#include "ui/library/YCLibraryCellStyle.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCFolderCellProtocol::YCFolderCellProtocol()
    : m_imageView(std::make_shared<ImageView>())
    , m_nameLabel(std::make_shared<Label>())
    , m_countLabel(std::make_shared<Label>())
    , m_downloadBadge(std::make_shared<YCFolderNumberBadge>())
{
    YCLibraryCellStyle::styleThumbnail(*m_imageView);
    m_imageView->setAccessibilityIdentifier("FolderImage");
    YCLibraryCellStyle::styleTitle(*m_nameLabel);
    m_nameLabel->setFont(Font::boldSystemFontOfSize(16));
    m_nameLabel->setNumberOfLines(1);
    m_nameLabel->setAccessibilityIdentifier("FolderName");
    YCLibraryCellStyle::styleDetail(*m_countLabel);
    m_countLabel->setAccessibilityIdentifier("FolderCount");
}

void YCFolderCellProtocol::addPartsTo(View& content) const
{
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { m_imageView, m_nameLabel, m_countLabel, m_downloadBadge })
        content.addSubview(part);
}

void YCFolderCellProtocol::layoutParts(Size content, Size thumbnail) const
{
    m_imageView->setFrame({ 5, 5, thumbnail.width, thumbnail.height });
    // Text starts 10 after a thumbnail inset by 5: a 120-wide thumbnail gives x = 135.
    const double x = 5 + thumbnail.width + 10;
    const Size badge = m_downloadBadge->badgeSize();
    const double right = content.width - 5;
    // Leaves room for the badge, an 8 gap and the right margin, never below zero: content 320 and
    // badge 30 give 315 - 30 - 8 - 135 = 142.
    const double textWidth = std::max(0.0, right - badge.width - 8 - x);
    // The name ends at the vertical middle and the count starts 2 below it.
    m_nameLabel->setFrame({ x, content.height / 2 - 22, textWidth, 22 });
    m_countLabel->setFrame({ x, content.height / 2 + 2, textWidth, 18 });
    m_downloadBadge->setFrame({ right - badge.width, (content.height - badge.height) / 2, badge.width, badge.height });
}

} // namespace kinora
