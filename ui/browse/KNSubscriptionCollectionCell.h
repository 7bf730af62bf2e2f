#pragma once

#include "ui/browse/KNSubscriptionCell.h"
#include "ui/browse/YCHostingCollectionViewCell.h"

#include <memory>

namespace kinora {

// A grid item of the subscriptions list: the row of the table, on the grid's card.
class KNSubscriptionCollectionCell : public YCHostingCollectionViewCell {
public:
    KNSubscriptionCollectionCell();

    const KNSubscriptionCell& subscriptionRow() const { return static_cast<const KNSubscriptionCell&>(*row()); }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return subscriptionRow().imageView(); }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return subscriptionRow().titleLabel(); }
    std::shared_ptr<platform::ui::Label> videoCountLabel() const { return subscriptionRow().videoCountLabel(); }
};

} // namespace kinora
