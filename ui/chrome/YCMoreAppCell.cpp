/*
 * Builds the fixed layout of a row for another application. The constructor makes the icon, both
 * labels and the purchase button once and adds them to the content view. layoutContent places them
 * from the content bounds on every layout pass. prepareForReuse drops the purchase handler, so a
 * reused row cannot run the previous row's action. The price is the button's normal-state title.
 */
#include "ui/chrome/YCMoreAppCell.h"

#include "ui/chrome/YCPalette.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

namespace {
constexpr double kMoreAppIconSize = 57;
constexpr double kMoreAppMargin = 10;
constexpr double kMoreAppButtonWidth = 72;
constexpr double kMoreAppButtonHeight = 28;
} // namespace

YCMoreAppCell::YCMoreAppCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
    , m_iconView(std::make_shared<ImageView>())
    , m_nameLabel(std::make_shared<Label>())
    , m_descriptionLabel(std::make_shared<Label>())
    , m_purchaseButton(std::make_shared<Button>())
{
    setBackgroundColor(YCPalette::groupedCellBackgroundColor());
    setSelectionStyle(TableViewCellSelectionStyle::Gray);
    m_nameLabel->setFont(Font("HelveticaNeue-Medium", 16));
    m_nameLabel->setTextColor(YCPalette::darkTextColor());
    m_descriptionLabel->setFont(Font("HelveticaNeue", 13));
    m_descriptionLabel->setTextColor(YCPalette::darkGoldenTextColor());
    m_descriptionLabel->setNumberOfLines(2);
    m_purchaseButton->titleLabel()->setFont(Font("HelveticaNeue-Bold", 13));
    m_purchaseButton->setTitleColor(Color::darkGrey(), ControlStateNormal);
    m_purchaseButton->setTitleColor(Color::whiteColor(), ControlStateHighlighted);
    m_purchaseButton->setAccessibilityIdentifier("more.app.purchase");
    // The handler is copied before the call, so it stays alive even if it clears or replaces the
    // cell's handler while running.
    m_purchaseButton->addAction([this](Control&) {
        if (m_purchaseHandler) {
            const auto handler = m_purchaseHandler;
            handler(*this);
        }
    }, ControlEventTouchUpInside);
    for (const auto& view : std::initializer_list<std::shared_ptr<View>> { m_iconView, m_nameLabel, m_descriptionLabel, m_purchaseButton })
        contentView()->addSubview(view);
}

void YCMoreAppCell::setPriceText(const std::string& text) { m_purchaseButton->setTitle(text, ControlStateNormal); }

void YCMoreAppCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_purchaseHandler = nullptr;
}

void YCMoreAppCell::layoutContent()
{
    TableViewCell::layoutContent();
    const Rect b = contentView()->bounds();
    // Example for 320×80 content: the icon is at (10, 11.5), textX is 77, buttonX is 320 − 10 − 72
    // = 238, the text width is 238 − 10 − 77 = 151, and the button's y is (80 − 28) / 2 = 26.
    m_iconView->setFrame({ kMoreAppMargin, (b.height() - kMoreAppIconSize) / 2, kMoreAppIconSize, kMoreAppIconSize });
    const double textX = kMoreAppMargin * 2 + kMoreAppIconSize;
    const double buttonX = b.width() - kMoreAppMargin - kMoreAppButtonWidth;
    // The clamp covers narrow rows: at width 150, buttonX is 68 and 68 − 10 − 77 = −19, so the
    // text width becomes 0.
    const double textWidth = std::max(0.0, buttonX - kMoreAppMargin - textX);
    // The name and description sit at fixed heights of 12 and 34 rather than being centred, so
    // they fit the 80-point row height.
    m_nameLabel->setFrame({ textX, 12, textWidth, 20 });
    m_descriptionLabel->setFrame({ textX, 34, textWidth, 34 });
    m_purchaseButton->setFrame({ buttonX, (b.height() - kMoreAppButtonHeight) / 2, kMoreAppButtonWidth, kMoreAppButtonHeight });
}

} // namespace kinora
