#pragma once

#include "ui/chrome/YCNavigationController.h"

namespace kinora {

// The history tab: a navigation controller whose first screen is the history list of the
// common storyboard.
class YCHistoryNavigationController : public YCNavigationController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCHistoryNavigationController";
    YCHistoryNavigationController();
};

} // namespace kinora
