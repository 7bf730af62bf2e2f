#pragma once

#include "ui/chrome/YCNavigationController.h"

namespace kinora {

// The playlists tab of a phone: a navigation controller whose first screen is the
// playlist list of the common storyboard.
class YCLPNavigationController : public YCNavigationController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLPNavigationController";
    YCLPNavigationController();
};

} // namespace kinora
