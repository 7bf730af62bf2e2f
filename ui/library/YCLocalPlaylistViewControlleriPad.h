#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/SplitViewControllerDelegate.h"

#include <memory>

namespace kinora {

class YCLocalPlaylistViewController;

// The playlists tab of a tablet: the playlist list on the left, the open playlist on the
// right. The list is never hidden. Main thread only.
class YCLocalPlaylistViewControlleriPad : public platform::ui::SplitViewController, public platform::ui::SplitViewControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLocalPlaylistViewControlleriPad";

    YCLocalPlaylistViewControlleriPad();

    // Both exist once the view has loaded.
    std::shared_ptr<YCLocalPlaylistViewController> playlistViewController() const;
    std::shared_ptr<platform::ui::NavigationController> detailNavigationController() const;
    // Makes the screen the only one of the detail pane.
    void displayDetailViewController(const std::shared_ptr<platform::ui::ViewController>&);

    void loadView() override;
    void viewDidLoad() override;
    bool shouldHideViewController(platform::ui::SplitViewController&, platform::ui::ViewController&, platform::ui::InterfaceOrientation) override { return false; }
};

} // namespace kinora
