/*
 * Lays out one comment row: author at the top left, time at the top right and wrapped text below,
 * with a static height estimate for the list to size rows before any cell exists.
 */
#include "ui/browse/YCCommentTableViewCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCCommentTableViewCell::YCCommentTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_authorLabel(std::make_shared<Label>())
    , m_timeLabel(std::make_shared<Label>())
    , m_commentLabel(std::make_shared<Label>())
{
    m_authorLabel->setFont(Font::fontWithName("HelveticaNeue-Medium", 14));
    m_authorLabel->setTextColor(YCPalette::redColor());
    m_timeLabel->setFont(Font::fontWithName("HelveticaNeue", 13));
    m_timeLabel->setTextColor(YCPalette::darkTextColor());
    m_commentLabel->setFont(Font::fontWithName("HelveticaNeue", 14));
    m_commentLabel->setNumberOfLines(0);
    m_commentLabel->setTextColor(YCPalette::darkTextColor());
    for (const auto& label : { m_authorLabel, m_timeLabel, m_commentLabel }) {
        label->setBackgroundColor(Color::clear());
        label->setHighlightedTextColor(Color::whiteColor());
        label->setClipsToBounds(true);
        contentView()->addSubview(label);
    }
}

double YCCommentTableViewCell::preferredheightForComment(const platform::gdata::Entry& comment, double width)
{
    // Without text the row is just the header height, 45.
    if (comment.content().empty())
        return 45;
    Label measure;
    measure.setFont(Font::systemFontOfSize(14));
    measure.setNumberOfLines(0);
    measure.setText(comment.content());
    // Example: width 320 wraps to 300; text measuring 51 high gives a 96-point row.
    return std::min(10000.0, measure.sizeThatFits({ width - 20, 10000 }).height) + 45;
}

void YCCommentTableViewCell::layoutContent()
{
    const Rect b = contentView()->bounds();
    const Size time = m_timeLabel->sizeThatFits({ b.width(), 20 });
    // The time sits 10 points from the right edge at its own fitted width.
    m_timeLabel->setFrame({ b.width() - 10 - time.width, 5, time.width, time.height });
    const Size author = m_authorLabel->sizeThatFits({ b.width(), 20 });
    // The author stops 30 points short of the time: in a 320 row with a 50-wide time at x 260, the
    // author gets at most 220.
    m_authorLabel->setFrame({ 10, 5, std::max(0.0, std::min(author.width, m_timeLabel->frame().x() - 30 - 10)), author.height });
    const Size text = m_commentLabel->sizeThatFits({ b.width() - 20, 10000 });
    // The text starts at 35 and is cut to the row height less 40, never below zero.
    m_commentLabel->setFrame({ 10, 35, b.width() - 20, std::min(text.height, std::max(0.0, b.height() - 40)) });
}

} // namespace kinora
