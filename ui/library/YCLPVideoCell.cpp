/*
 * Builds the table row for one playlist video from five subviews and positions them on each layout
 * pass. The constructor only styles the subviews and adds them to the content view. The controller
 * fills their text and picture and then asks for layout. layoutContent places everything from the
 * content view's bounds, and the text of the position label decides whether a number column
 * exists.
 */
#include "ui/library/YCLPVideoCell.h"

#include "ui/library/YCLibraryCellStyle.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCLPVideoCell::YCLPVideoCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_thumbnailView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
    , m_authorLabel(std::make_shared<Label>())
    , m_durationLabel(std::make_shared<Label>())
    , m_noLabel(std::make_shared<Label>())
{
    YCLibraryCellStyle::styleThumbnail(*m_thumbnailView);
    YCLibraryCellStyle::styleTitle(*m_titleLabel);
    m_titleLabel->setAccessibilityIdentifier("VideoTitle");
    YCLibraryCellStyle::styleDetail(*m_authorLabel);
    YCLibraryCellStyle::styleDurationBadge(*m_durationLabel);
    m_noLabel->setFont(Font::boldSystemFontOfSize(15));
    m_noLabel->setTextColor(Color::grey());
    m_noLabel->setTextAlignment(TextAlignment::Center);
    m_noLabel->setAccessibilityIdentifier("PositionLabel");
    // The duration badge is added after the thumbnail, so it lies above the thumbnail corner it
    // covers.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { m_noLabel, m_thumbnailView, m_titleLabel, m_authorLabel, m_durationLabel })
        contentView()->addSubview(part);
    setBackgroundColor(Color::clear());
}

void YCLPVideoCell::layoutContent()
{
    const Rect b = contentView()->bounds();
    // Lists without positions give the number's place to the thumbnail.
    const double numberWidth = m_noLabel->text().empty() ? 0 : 30;
    m_noLabel->setFrame({ 0, 0, numberWidth, b.height() });
    // With a number, the thumbnail starts at x 30. Without one, it starts at x 5.
    m_thumbnailView->setFrame({ numberWidth == 0 ? 5 : numberWidth, 5, 142, 80 });
    const double x = m_thumbnailView->frame().maxX() + 8;
    // Example: for a 320-point content width with a number, the thumbnail spans 30 to 172, so x is
    // 180 and the text width is 320 - 5 - 180 = 135. A narrower row clamps the width at 0.
    const double width = std::max(0.0, b.width() - 5 - x);
    m_titleLabel->setFrame({ x, 6, width, 36 });
    m_authorLabel->setFrame({ x, 46, width, 16 });
    // This must follow the thumbnail's setFrame, because the badge is placed from the thumbnail's
    // frame.
    YCLibraryCellStyle::placeDurationBadge(*m_durationLabel, *m_thumbnailView);
}

} // namespace kinora
