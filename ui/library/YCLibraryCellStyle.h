#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/foundation/OperationQueue.h"

#include <memory>
#include <string>

namespace kinora {

// The look the library's cells share (class operations only): a thumbnail with its
// duration badge on the bottom-right corner, a bold title, grey detail lines and the
// one-tap download button.
class YCLibraryCellStyle {
public:
    YCLibraryCellStyle() = delete;

    static void styleThumbnail(platform::ui::ImageView&);
    static void styleTitle(platform::ui::Label&);
    static void styleDetail(platform::ui::Label&);
    static void styleDurationBadge(platform::ui::Label&);
    static void styleCacheButton(platform::ui::Button&);
    // The detail button of a grid item: a round blue "i" that opens the item's actions.
    static void styleDetailButton(platform::ui::Button&);
    // Sizes the badge to its text plus 6 points in width and 2 in height and puts it on
    // the thumbnail's bottom-right corner; hidden without text.
    static void placeDurationBadge(platform::ui::Label& badge, const platform::ui::ImageView& thumbnail);
    // Loads a thumbnail into the view unless it already shows the one of that address
    // (shownURL remembers it): configuring a row again for a change of its text must not
    // make its picture blink.
    static void loadThumbnail(const std::shared_ptr<platform::ui::ImageView>&, std::string& shownURL, const std::string& url, bool animated,
        platform::OperationQueue*);
};

} // namespace kinora
