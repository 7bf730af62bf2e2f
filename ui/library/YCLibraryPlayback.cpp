/*
 * Opens the player for a list of videos, clamping the start index into range; for example, start 5
 * of 3 videos becomes 2 and -1 becomes 0. The player is shown by the tab bar controller when there
 * is one, or presented from the calling screen. Returns the player, or null for an empty list or
 * when no player can be made.
 */
#include "ui/library/YCLibraryPlayback.h"

#include "playback/screens/YCAVPlayerViewController.h"
#include "ui/chrome/YCTabBarController.h"

#include <algorithm>

namespace kinora {

std::shared_ptr<platform::ui::ViewController> YCLibraryPlayback::play(platform::ui::ViewController& from, std::vector<YCAVPlayerVideo> queue, int startIndex)
{
    if (queue.empty())
        return nullptr;
    startIndex = std::clamp(startIndex, 0, static_cast<int>(queue.size()) - 1);
    auto player = YCAVPlayerViewController::make(std::move(queue), startIndex);
    if (!player)
        return nullptr;
    if (auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(from.tabBarController()))
        tabBar->presentPlayer(player);
    else
        from.presentViewController(player, true);
    return player;
}

} // namespace kinora
