/*
 * Builds and styles the views of a video cell and adds them to a cell's content view. The
 * constructor creates every view and fixes fonts, colours, glyphs and accessibility identifiers;
 * addTo inserts them in a set order; placeDurationBadge sizes the duration text and pins it to the
 * thumbnail's corner. The caller lays out the thumbnail and sets the duration text before placing
 * the badge.
 */
#include "ui/browse/YCVideoCellParts.h"

#include "core/Localized.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

YCVideoCellParts::YCVideoCellParts()
    : imageView(std::make_shared<ImageView>())
    , titleLabel(std::make_shared<Label>())
    , durationLabel(std::make_shared<Label>())
    , authorLabel(std::make_shared<Label>())
    , viewCountLabel(std::make_shared<Label>())
    , cahcedLabel(std::make_shared<Label>())
    , ratingThumbRed(std::make_shared<Label>())
    , ratingThumbGreen(std::make_shared<Label>())
    , ratingLabel(std::make_shared<Label>())
    , cacheButton(std::make_shared<Button>())
{
    // The thumbnail fills its frame, cropping overflow, and shows a light grey box until an image
    // arrives.
    imageView->setContentMode(ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->setBackgroundColor(Color::white(0.85));
    titleLabel->setFont(Font::boldSystemFontOfSize(14));
    // Titles wrap to at most two lines.
    titleLabel->setNumberOfLines(2);
    titleLabel->setTextColor(YCPalette::darkTextColor());
    titleLabel->setAccessibilityIdentifier("VideoTitle");
    durationLabel->setFont(Font::boldSystemFontOfSize(11));
    durationLabel->setTextColor(Color::whiteColor());
    durationLabel->setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    durationLabel->setTextAlignment(TextAlignment::Center);
    for (const auto& label : { authorLabel, viewCountLabel }) {
        label->setFont(Font::systemFontOfSize(12));
        label->setTextColor(Color::grey());
    }
    // The cached label always shows the same localized text; only its visibility can vary.
    cahcedLabel->setText(localized("Cached"));
    cahcedLabel->setFont(Font::boldSystemFontOfSize(11));
    cahcedLabel->setTextColor(YCPalette::redColor());
    cahcedLabel->setTextAlignment(TextAlignment::Right);
    ratingThumbGreen->setText("\u25B2");
    ratingThumbRed->setText("\u25BC");
    ratingThumbGreen->setAccessibilityIdentifier("RatingThumbGreen");
    ratingThumbRed->setAccessibilityIdentifier("RatingThumbRed");
    for (const auto& label : { ratingThumbGreen, ratingThumbRed, ratingLabel })
        label->setFont(Font::boldSystemFontOfSize(12));
    ratingLabel->setAccessibilityIdentifier("RatingLabel");
    // The cache button shows one glyph and grey in its normal state and another glyph in red when
    // selected, so toggling selection switches both.
    cacheButton->setTitle("\u2913");
    cacheButton->setTitle("\u2713", ControlStateSelected);
    cacheButton->setTitleColor(Color::grey());
    cacheButton->setTitleColor(YCPalette::redColor(), ControlStateSelected);
    cacheButton->setAccessibilityIdentifier("CacheButton");
    // Remote text may carry line breaks, stacked combining marks or direction overrides:
    // whatever it draws stays inside its label.
    for (const auto& label : { titleLabel, durationLabel, authorLabel, viewCountLabel })
        label->setClipsToBounds(true);
}

void YCVideoCellParts::addTo(View& content) const
{
    // The duration label is added last so it draws over the thumbnail it overlaps.
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { imageView, titleLabel, authorLabel, viewCountLabel, cahcedLabel,
             ratingThumbRed, ratingThumbGreen, ratingLabel, cacheButton, durationLabel })
        content.addSubview(part);
}

void YCVideoCellParts::placeDurationBadge() const
{
    // The text is measured in a box far larger than any duration, so it is never wrapped or cut.
    const Size text = durationLabel->sizeThatFits({ 1000, 100 });
    const double width = text.width + 6, height = text.height + 2;
    const Rect thumb = imageView->frame();
    // The badge gets 6 points of width and 2 of height around its text and sits in the thumbnail's
    // bottom-right corner: 30 by 14 text on a thumbnail at (10, 10, 120, 90) gives a 36 by 16
    // badge at (94, 84).
    durationLabel->setFrame({ thumb.x() + thumb.width() - width, thumb.y() + thumb.height() - height, width, height });
    // An empty duration hides the badge rather than showing an empty dark box.
    durationLabel->setHidden(durationLabel->text().empty());
}

} // namespace kinora
