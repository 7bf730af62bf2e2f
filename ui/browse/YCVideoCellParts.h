#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

namespace kinora {

// The views a video row shows, shared by the table cell and the grid cell.
struct YCVideoCellParts {
    YCVideoCellParts();
    // Adds every part to the cell's content view.
    void addTo(platform::ui::View& content) const;
    // Sizes the duration badge to its text and puts it on the thumbnail's bottom-right corner.
    void placeDurationBadge() const;

    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> durationLabel;
    std::shared_ptr<platform::ui::Label> authorLabel;
    std::shared_ptr<platform::ui::Label> viewCountLabel;
    std::shared_ptr<platform::ui::Label> cahcedLabel;
    std::shared_ptr<platform::ui::Label> ratingThumbRed;
    std::shared_ptr<platform::ui::Label> ratingThumbGreen;
    std::shared_ptr<platform::ui::Label> ratingLabel;
    std::shared_ptr<platform::ui::Button> cacheButton;
};

} // namespace kinora
