#pragma once

#include "ui/chrome/YCNavigationController.h"

namespace kinora {

// The search tab: a navigation controller whose first screen is the search screen of the
// device's common storyboard.
class YCSearchNavigationController : public YCNavigationController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCSearchNavigationController";
    YCSearchNavigationController();
};

} // namespace kinora
