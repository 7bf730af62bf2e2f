#include "ui/library/YCFolderNumberBadge.h"

namespace kinora {

using namespace platform::ui;

YCFolderNumberBadge::YCFolderNumberBadge(Rect frame)
    : NumberBadgeView(frame)
{
    // No stroke: the outline takes the fill's colour.
    const Color fill = Color::white(0.8);
    setFillColor(fill);
    setStrokeColor(fill);
    setTextColor(Color::darkGrey());
    setFont(Font::boldSystemFontOfSize(13));
    setHideWhenZero(true);
    setAccessibilityIdentifier("DownloadBadge");
}

} // namespace kinora
