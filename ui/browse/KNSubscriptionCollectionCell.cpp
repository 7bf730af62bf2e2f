/*
 * Builds a grid card that hosts a subscription row and sets the card's background.
 */
#include "ui/browse/KNSubscriptionCollectionCell.h"

namespace kinora {

KNSubscriptionCollectionCell::KNSubscriptionCollectionCell()
    : YCHostingCollectionViewCell(std::make_shared<KNSubscriptionCell>())
{
    // The card's shadow colour.
    setBackgroundColor(platform::ui::Color::rgba(0.9453125, 0.9296875, 0.91796875));
}

} // namespace kinora
