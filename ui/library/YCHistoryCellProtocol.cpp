/*
 * Builds and styles the views of a watched video's cell once, in the constructor. It then adds
 * them to a content view and places them at fixed offsets from a given thumbnail size. Cell
 * classes call addPartsTo when they are built and layoutParts on each layout.
 */
#include "ui/library/YCHistoryCellProtocol.h"

#include "core/Localized.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLibraryCellStyle.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCHistoryCellProtocol::YCHistoryCellProtocol()
    : m_thumbnailView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
    , m_authorLabel(std::make_shared<Label>())
    , m_durationLabel(std::make_shared<Label>())
    , m_lastViewLabel(std::make_shared<Label>())
    , m_cacheLabel(std::make_shared<Label>())
    , m_cacheButton(std::make_shared<Button>())
{
    YCLibraryCellStyle::styleThumbnail(*m_thumbnailView);
    YCLibraryCellStyle::styleTitle(*m_titleLabel);
    m_titleLabel->setAccessibilityIdentifier("VideoTitle");
    YCLibraryCellStyle::styleDetail(*m_authorLabel);
    YCLibraryCellStyle::styleDetail(*m_lastViewLabel);
    m_lastViewLabel->setAccessibilityIdentifier("LastViewLabel");
    YCLibraryCellStyle::styleDurationBadge(*m_durationLabel);
    m_cacheLabel->setText(localized("Cached"));
    m_cacheLabel->setFont(Font::boldSystemFontOfSize(11));
    m_cacheLabel->setTextColor(YCPalette::redColor());
    m_cacheLabel->setTextAlignment(TextAlignment::Right);
    m_cacheLabel->setAccessibilityIdentifier("CacheLabel");
    YCLibraryCellStyle::styleCacheButton(*m_cacheButton);
}

void YCHistoryCellProtocol::addPartsTo(View& content) const
{
    // The duration label is added last, so it draws above the thumbnail it is placed on.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> {
             m_thumbnailView, m_titleLabel, m_authorLabel, m_lastViewLabel, m_cacheLabel, m_cacheButton, m_durationLabel })
        content.addSubview(part);
}

void YCHistoryCellProtocol::layoutParts(Size content, Size thumbnail) const
{
    // A 5-point margin on each side; e.g. content 320 wide with a 142-wide thumbnail gives right
    // 315, text at x = 155, a title 315 − 36 − 155 = 124 wide and the cache button at 283.
    const double right = content.width - 5;
    m_thumbnailView->setFrame({ 5, 5, thumbnail.width, thumbnail.height });
    const double x = 5 + thumbnail.width + 8;
    // Widths are clamped at 0, so content narrower than the thumbnail gives zero-width labels
    // rather than negative frames.
    const double textWidth = std::max(0.0, right - 36 - x);
    m_titleLabel->setFrame({ x, 4, textWidth, 36 });
    m_authorLabel->setFrame({ x, 42, std::max(0.0, right - x), 16 });
    m_lastViewLabel->setFrame({ x, 60, std::max(0.0, right - 64 - x), 16 });
    // The cache button and the cache label share the right edge, and the title and last-view
    // widths stop short of them.
    m_cacheButton->setFrame({ right - 32, 4, 32, 32 });
    m_cacheLabel->setFrame({ right - 60, 60, 60, 16 });
    YCLibraryCellStyle::placeDurationBadge(*m_durationLabel, *m_thumbnailView);
}

} // namespace kinora
