/*
 * Builds the history tab by handing the history list, instantiated from the common storyboard by
 * its identifier, to the navigation controller as its first screen.
 */
#include "ui/library/YCHistoryNavigationController.h"

#include "ui/chrome/KNScenes.h"
#include "ui/library/YCHistoryListViewController.h"

namespace kinora {

YCHistoryNavigationController::YCHistoryNavigationController()
    : YCNavigationController(KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCHistoryListViewController::kStoryboardIdentifier))
{
}

} // namespace kinora
