/*
 * Builds a general entry row: a thumbnail at the left, a bold title and grey detail lines to its
 * right, and a dark badge over the thumbnail's corner. Callers set the line texts and the badge;
 * layoutContent fits them to the row height. YCEntryRowCell::of finds the row in a table cell or
 * inside a grid cell's host.
 */
#include "ui/browse/YCEntryRowCell.h"

#include "ui/browse/YCHostingCollectionViewCell.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCEntryRowCell::YCEntryRowCell(std::string reuseIdentifier, int lineCount)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_thumbnail(std::make_shared<ImageView>())
    , m_badge(std::make_shared<Label>())
{
    // Fills the frame keeping proportions and clips the overflow; grey shows until an image loads.
    m_thumbnail->setContentMode(ContentMode::ScaleAspectFill);
    m_thumbnail->setClipsToBounds(true);
    m_thumbnail->setBackgroundColor(Color::white(0.85));
    contentView()->addSubview(m_thumbnail);
    for (int i = 0; i < lineCount; ++i) {
        auto label = std::make_shared<Label>();
        label->setClipsToBounds(true);
        label->setFont(i == 0 ? Font::boldSystemFontOfSize(14) : Font::systemFontOfSize(12));
        label->setTextColor(i == 0 ? YCPalette::darkTextColor() : Color::grey());
        if (i == 0)
            label->setNumberOfLines(2);
        contentView()->addSubview(label);
        m_lines.push_back(label);
    }
    m_badge->setFont(Font::boldSystemFontOfSize(11));
    m_badge->setTextColor(Color::whiteColor());
    m_badge->setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    m_badge->setTextAlignment(TextAlignment::Center);
    m_badge->setClipsToBounds(true);
    contentView()->addSubview(m_badge);
}

YCEntryRowCell* YCEntryRowCell::of(View& cell)
{
    // Yields the row itself, the row a hosting grid cell wraps, or null for any other cell.
    if (auto* row = dynamic_cast<YCEntryRowCell*>(&cell))
        return row;
    if (auto* hosting = dynamic_cast<YCHostingCollectionViewCell*>(&cell))
        return dynamic_cast<YCEntryRowCell*>(hosting->row().get());
    return nullptr;
}

void YCEntryRowCell::layoutContent()
{
    const Rect b = contentView()->bounds();
    m_thumbnail->setFrame({ 5, 5, 142, b.height() - 10 });
    const double x = 155, width = std::max(0.0, b.width() - x - 5);
    // The title takes two lines where the row has room for them; a line that would reach
    // below the row is hidden rather than drawn over the next one.
    const double otherLines = static_cast<double>(m_lines.size() - 1) * 18;
    // With 3 lines the others need 36, so the two-line title needs 4 + 38 + 36 = 78: a 90-high row
    // gets 36, a 60-high row gets 18.
    const double titleHeight = 4 + 38 + otherLines <= b.height() ? 36 : 18;
    m_lines.front()->setNumberOfLines(titleHeight > 18 ? 2 : 1);
    double y = 4;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const double height = i == 0 ? titleHeight : 16;
        m_lines[i]->setFrame({ x, y, width, height });
        // In the 90 row the lines fall at 4, 42 and 60, ending at 76, so all show.
        m_lines[i]->setHidden(y + height > b.height());
        y += height + 2;
    }
    const Size text = m_badge->sizeThatFits({ 1000, 100 });
    const Rect thumb = m_thumbnail->frame();
    // Pinned to the thumbnail's bottom-right corner with 6 points of extra width and 2 of height
    // around the text.
    m_badge->setFrame({ thumb.x() + thumb.width() - text.width - 6, thumb.y() + thumb.height() - text.height - 2, text.width + 6, text.height + 2 });
    // An empty badge is hidden rather than drawn as a small dark box.
    m_badge->setHidden(m_badge->text().empty());
}

} // namespace kinora
