/*
 * Builds the tablet's playlists split view. loadView makes the playlist list and an empty
 * placeholder, wraps each in a navigation controller and only then loads the base split view. The
 * getters read these children back by position: 0 is the list and 1 is the detail.
 * displayDetailViewController replaces the whole detail stack, and viewDidLoad makes this object
 * its own split delegate.
 */
#include "ui/library/YCLocalPlaylistViewControlleriPad.h"

#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLocalPlaylistViewController.h"

namespace kinora {

using namespace platform::ui;

YCLocalPlaylistViewControlleriPad::YCLocalPlaylistViewControlleriPad() = default;

void YCLocalPlaylistViewControlleriPad::loadView()
{
    // Children need their parent to be owned already: they are made with the view.
    auto list = KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCLocalPlaylistViewController::kStoryboardIdentifier);
    if (!list)
        list = std::make_shared<YCLocalPlaylistViewController>();
    // Until a playlist is open, the detail pane is empty.
    auto empty = std::make_shared<YCAdsDisplayViewController>();
    // The order is relied on: the getters read the list from index 0 and the detail from index 1.
    setViewControllers({ std::make_shared<YCNavigationController>(list), std::make_shared<YCNavigationController>(empty) });
    // The base loads its view only after its children are set.
    SplitViewController::loadView();
}

void YCLocalPlaylistViewControlleriPad::viewDidLoad()
{
    SplitViewController::viewDidLoad();
    setDelegate(std::static_pointer_cast<YCLocalPlaylistViewControlleriPad>(shared_from_this()));
    view()->setBackgroundColor(YCPalette::backgroundColor());
}

std::shared_ptr<YCLocalPlaylistViewController> YCLocalPlaylistViewControlleriPad::playlistViewController() const
{
    if (viewControllers().empty())
        return nullptr;
    // Reads the master stack's root rather than its top, so a screen pushed above the list does
    // not hide it.
    auto navigation = std::dynamic_pointer_cast<NavigationController>(viewControllers().front());
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<YCLocalPlaylistViewController>(navigation->viewControllers().front());
}

std::shared_ptr<NavigationController> YCLocalPlaylistViewControlleriPad::detailNavigationController() const
{
    if (viewControllers().size() < 2)
        return nullptr;
    return std::dynamic_pointer_cast<NavigationController>(viewControllers()[1]);
}

void YCLocalPlaylistViewControlleriPad::displayDetailViewController(const std::shared_ptr<ViewController>& screen)
{
    // A null screen or a missing detail stack leaves the pane unchanged; otherwise the stack is
    // replaced without animation.
    if (auto detail = detailNavigationController(); detail && screen)
        detail->setViewControllers({ screen }, false);
}

} // namespace kinora
