#pragma once

#include "ui/browse/YCEntryRowCell.h"

#include <memory>
#include <string>

namespace kinora {

// A row of the subscriptions list: the channel's picture, its title and its number of
// videos.
class KNSubscriptionCell : public YCEntryRowCell {
public:
    static constexpr const char* kReuseIdentifier = "SubscriptionCell";

    explicit KNSubscriptionCell(std::string reuseIdentifier = kReuseIdentifier)
        : YCEntryRowCell(std::move(reuseIdentifier), 2)
    {
    }

    std::shared_ptr<platform::ui::ImageView> imageView() const { return thumbnail(); }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return lines()[0]; }
    std::shared_ptr<platform::ui::Label> videoCountLabel() const { return lines()[1]; }
};

} // namespace kinora
