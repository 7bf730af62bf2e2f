#include "ui/library/YCLibraryCellStyle.h"

#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

void YCLibraryCellStyle::styleThumbnail(ImageView& view)
{
    view.setContentMode(ContentMode::ScaleAspectFill);
    view.setClipsToBounds(true);
    view.setBackgroundColor(Color::white(0.85));
}

void YCLibraryCellStyle::styleTitle(Label& label)
{
    label.setFont(Font::boldSystemFontOfSize(14));
    label.setNumberOfLines(2);
    label.setTextColor(YCPalette::darkTextColor());
    // Titles come from the service or the user: whatever they draw stays in the label.
    label.setClipsToBounds(true);
}

void YCLibraryCellStyle::styleDetail(Label& label)
{
    label.setFont(Font::systemFontOfSize(12));
    label.setTextColor(Color::grey());
    label.setClipsToBounds(true);
}

void YCLibraryCellStyle::styleDurationBadge(Label& label)
{
    label.setFont(Font::boldSystemFontOfSize(11));
    label.setTextColor(Color::whiteColor());
    label.setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    label.setTextAlignment(TextAlignment::Center);
}

void YCLibraryCellStyle::styleCacheButton(Button& button)
{
    button.setTitle("\u2913");
    button.setTitle("\u2713", ControlStateSelected);
    button.setTitleColor(Color::grey());
    button.setTitleColor(YCPalette::redColor(), ControlStateSelected);
    button.setAccessibilityIdentifier("CacheButton");
}

void YCLibraryCellStyle::placeDurationBadge(Label& badge, const ImageView& thumbnail)
{
    const Size text = badge.sizeThatFits({ 1000, 100 });
    const double width = text.width + 6, height = text.height + 2;
    const Rect thumb = thumbnail.frame();
    badge.setFrame({ thumb.x() + thumb.width() - width, thumb.y() + thumb.height() - height, width, height });
    badge.setHidden(badge.text().empty());
}

void YCLibraryCellStyle::loadThumbnail(const std::shared_ptr<ImageView>& view, std::string& shownURL, const std::string& url, bool animated,
    platform::OperationQueue* queue)
{
    if (url == shownURL && view->image())
        return;
    shownURL = url;
    if (url.empty())
        view->setImage(nullptr);
    else
        YZAsyncImageLoadQueue::loadImageView(view, url, animated, {}, queue);
}

} // namespace kinora
