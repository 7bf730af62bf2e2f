/*
 * Gives every navigation stack of the application the shared bar style once its view loads, and
 * keeps phones in portrait.
 */
#include "ui/chrome/YCNavigationController.h"

#include "ui/chrome/YCAppearance.h"

namespace kinora {

using namespace platform::ui;

// Only forwards to YCAppearance, so other bars can take the same style.
void YCNavigationController::customizeNavigationBar(NavigationBar& bar) { YCAppearance::customizeNavigationBar(bar); }

void YCNavigationController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    customizeNavigationBar(*navigationBar());
}

unsigned YCNavigationController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

} // namespace kinora
