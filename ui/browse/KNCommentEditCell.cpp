/*
 * Builds the composer's text view in a 15-point system font and insets it by 8 points left and
 * right and 6 top and bottom. std::max keeps the width and height from going negative in a cell
 * smaller than the insets.
 */
#include "ui/browse/KNCommentEditCell.h"

#include "platform/ui/Font.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

KNCommentEditCell::KNCommentEditCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier))
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    m_textView = std::make_shared<TextView>();
    m_textView->setAccessibilityIdentifier("CommentText");
    m_textView->setFont(Font::systemFontOfSize(15));
    contentView()->addSubview(m_textView);
}

void KNCommentEditCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    m_textView->setFrame({ 8, 6, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 12) });
}

} // namespace kinora
