/*
 * Builds and lays out the shared views of a cached video's cell. The constructor creates every
 * part once and gives each its style, font and accessibility identifier. A cell class then calls
 * addPartsTo on its content view, and calls layoutParts from its own layout pass with its content
 * size and the thumbnail size it wants. The size, failure and progress parts occupy the same band
 * beside the thumbnail, so whoever fills the cell shows only the ones that fit the video's state.
 */
#include "ui/library/YCCacheCellProtocol.h"

#include "core/Localized.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLibraryCellStyle.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCCacheCellProtocol::YCCacheCellProtocol()
    : m_thumbnailView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
    , m_authorLabel(std::make_shared<Label>())
    , m_durationLabel(std::make_shared<Label>())
    , m_sizeLabel(std::make_shared<Label>())
    , m_failureLabel(std::make_shared<Label>())
    , m_progressLabel(std::make_shared<Label>())
    , m_progressBar(std::make_shared<ProgressView>())
{
    YCLibraryCellStyle::styleThumbnail(*m_thumbnailView);
    YCLibraryCellStyle::styleTitle(*m_titleLabel);
    m_titleLabel->setAccessibilityIdentifier("VideoTitle");
    YCLibraryCellStyle::styleDetail(*m_authorLabel);
    YCLibraryCellStyle::styleDurationBadge(*m_durationLabel);
    // The 11-point font is set after the detail style, so it replaces whatever font that style
    // gave these two labels.
    for (const auto& label : { m_sizeLabel, m_progressLabel }) {
        YCLibraryCellStyle::styleDetail(*label);
        label->setFont(Font::systemFontOfSize(11));
    }
    m_sizeLabel->setAccessibilityIdentifier("SizeLabel");
    m_progressLabel->setAccessibilityIdentifier("ProgressLabel");
    // The failure's text belongs to the cell, not to the row's data.
    m_failureLabel->setText(localized("Cache_Failed"));
    m_failureLabel->setFont(Font::boldSystemFontOfSize(11));
    m_failureLabel->setTextColor(YCPalette::redColor());
    m_failureLabel->setAccessibilityIdentifier("FailureLabel");
    m_progressBar->setProgressTintColor(YCPalette::redColor());
    m_progressBar->setAccessibilityIdentifier("ProgressBar");
}

// Later subviews draw above earlier ones, so the duration badge, added last, lies over the
// thumbnail.
void YCCacheCellProtocol::addPartsTo(View& content) const
{
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { m_thumbnailView, m_titleLabel, m_authorLabel, m_sizeLabel,
             m_failureLabel, m_progressLabel, m_progressBar, m_durationLabel })
        content.addSubview(part);
}

void YCCacheCellProtocol::layoutParts(Size content, Size thumbnail) const
{
    // A 5-point margin is kept on the left, top and right. For example, content 400 wide with a
    // 142-wide thumbnail gives right 395, text x 155 and text width 240.
    const double right = content.width - 5;
    m_thumbnailView->setFrame({ 5, 5, thumbnail.width, thumbnail.height });
    const double x = 5 + thumbnail.width + 8;
    // Clamped so that content narrower than the thumbnail plus margins gives zero-width text
    // frames instead of negative ones.
    const double textWidth = std::max(0.0, right - x);
    m_titleLabel->setFrame({ x, 4, textWidth, 36 });
    m_authorLabel->setFrame({ x, 40, textWidth, 16 });
    m_sizeLabel->setFrame({ x, 58, textWidth, 16 });
    // The size and failure labels share one frame, and the progress label and bar sit just above
    // and below it. Only the parts for the video's current state are left visible.
    m_failureLabel->setFrame({ x, 58, textWidth, 16 });
    m_progressLabel->setFrame({ x, 56, textWidth, 14 });
    m_progressBar->setFrame({ x, 74, textWidth, 6 });
    // This runs after the thumbnail's frame is set, because the badge is placed from that frame.
    YCLibraryCellStyle::placeDurationBadge(*m_durationLabel, *m_thumbnailView);
}

} // namespace kinora
