#pragma once

#include "playback/screens/KNVideoDetailViewController.h"

namespace kinora {

// The tablet layout: in landscape the player at the top left in the proportions of a
// 1024-point-wide screen (554 wide, 16:9), the side information panel below it and the
// pages to its right; in portrait the player across the top and the pages below.
class KNVideoDetailViewControlleriPad : public KNVideoDetailViewController {
public:
    static constexpr double kLandscapePlayerShare = 554.0 / 1024.0;
    static constexpr double kPlayerAspect = 311.625 / 554.0;

protected:
    void initInnerTabController() override;
    void layoutForSize(platform::ui::Size) override;
};

} // namespace kinora
