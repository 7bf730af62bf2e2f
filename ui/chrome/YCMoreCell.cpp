/*
 * Shows one or two of the page's "More" buttons in a row. setButtons swaps the buttons shown, adds
 * the new ones and shows the divider only for a pair. It detaches an old button only if that
 * button is not being reused and is still a child of this row. prepareForReuse empties the row.
 * layoutContent splits the width in half for a pair, or gives a lone left button the full width.
 */
#include "ui/chrome/YCMoreCell.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

namespace {
constexpr double kMoreCellInset = 4;
} // namespace

YCMoreCell::YCMoreCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
    , m_divider(std::make_shared<View>())
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(YCPalette::backgroundColor());
    m_divider->setBackgroundColor(YCPalette::seperatorColor());
    m_divider->setHidden(true);
    contentView()->addSubview(m_divider);
}

void YCMoreCell::setButtons(std::shared_ptr<YCMoreButton> left, std::shared_ptr<YCMoreButton> right)
{
    for (const auto& old : { m_left, m_right })
        if (old && old != left && old != right && old->superview() == contentView())
            old->removeFromSuperview();
    m_left = std::move(left);
    m_right = std::move(right);
    for (const auto& button : { m_left, m_right })
        if (button)
            contentView()->addSubview(button);
    // The divider shows only when both buttons are present.
    m_divider->setHidden(!(m_left && m_right));
    setNeedsLayout();
}

void YCMoreCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    setButtons(nullptr, nullptr);
}

void YCMoreCell::layoutContent()
{
    TableViewCell::layoutContent();
    const Rect b = contentView()->bounds();
    const double height = b.height() - 2 * kMoreCellInset;
    if (m_left && m_right) {
        // Example for 320×60 content: half is 160, the left button is (4, 4, 152, 52), the right
        // is (164, 4, 152, 52), and the 1-point divider at 159.5 is centred on the midline.
        const double half = b.width() / 2;
        m_left->setFrame({ kMoreCellInset, kMoreCellInset, half - 2 * kMoreCellInset, height });
        m_right->setFrame({ half + kMoreCellInset, kMoreCellInset, half - 2 * kMoreCellInset, height });
        m_divider->setFrame({ half - 0.5, kMoreCellInset, 1, height });
    } else if (m_left) {
        m_left->setFrame({ kMoreCellInset, kMoreCellInset, b.width() - 2 * kMoreCellInset, height });
    }
}

} // namespace kinora
