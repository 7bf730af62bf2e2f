/*
 * Builds the playlists tab by handing the local playlist list, instantiated from the common
 * storyboard by its identifier, to the navigation controller as its first screen.
 */
#include "ui/library/YCLPNavigationController.h"

#include "ui/chrome/KNScenes.h"
#include "ui/library/YCLocalPlaylistViewController.h"

namespace kinora {

YCLPNavigationController::YCLPNavigationController()
    : YCNavigationController(KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCLocalPlaylistViewController::kStoryboardIdentifier))
{
}

} // namespace kinora
