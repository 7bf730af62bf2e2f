/*
 * Gives the empty now-playing page its tab bar item, with "Now_Playing" and the "now_playing"
 * image.
 */
#include "playback/screens/YCAVPlayerPlaceholderViewController.h"

#include "platform/ui/TabBarItem.h"
#include "ui/chrome/YCTabIcons.h"

namespace kinora {

YCAVPlayerPlaceholderViewController::YCAVPlayerPlaceholderViewController()
{
    setTabBarItem(std::make_shared<platform::ui::TabBarItem>("Now_Playing", YCTabIcons::imageNamed("now_playing")));
}

} // namespace kinora
