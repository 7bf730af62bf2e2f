/*
 * Builds the search tab's navigation controller, with the common storyboard's search screen as its
 * root.
 */
#include "ui/browse/YCSearchNavigationController.h"

#include "ui/browse/YCSearchViewController.h"
#include "ui/chrome/KNScenes.h"

namespace kinora {

YCSearchNavigationController::YCSearchNavigationController()
    : YCNavigationController(KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCSearchViewController::kStoryboardIdentifier))
{
}

} // namespace kinora
