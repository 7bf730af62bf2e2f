/*
 * Registers the account screens once: a static flag makes repeat calls return at once. Phone
 * storyboards get the iPhone account screen and a subscriptions screen built with false; tablet
 * storyboards get the iPad variant and true. The subscriptions route selects the account tab,
 * resets its navigation stack, and pushes the list only for a signed-in session.
 */
#include "ui/browse/KNAccountScenes.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "service/FeedAccountSession.h"
#include "ui/browse/KNAccountViewController.h"
#include "ui/browse/KNAccountViewControlleriPad.h"
#include "ui/browse/KNAccountViewControlleriPhone.h"
#include "ui/browse/KNSubscriptionsViewController.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"

#include <memory>

namespace kinora {

using namespace platform::ui;

void registerAccountScenes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The shared scenes are registered before the account scenes are added to the same
    // storyboards.
    KNScenes::registerScenes();
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kMainStoryboardPhone }) {
        Storyboard::registerScene(storyboard, KNAccountViewController::kStoryboardIdentifier, [] { return std::make_shared<KNAccountViewControlleriPhone>(); });
        Storyboard::registerScene(storyboard, KNSubscriptionsViewController::kStoryboardIdentifier, [] { return std::make_shared<KNSubscriptionsViewController>(false); });
    }
    for (const char* storyboard : { KNScenes::kCommonStoryboardPad, KNScenes::kMainStoryboardPad }) {
        Storyboard::registerScene(storyboard, KNAccountViewController::kStoryboardIdentifier, [] { return std::make_shared<KNAccountViewControlleriPad>(); });
        Storyboard::registerScene(storyboard, KNSubscriptionsViewController::kStoryboardIdentifier, [] { return std::make_shared<KNSubscriptionsViewController>(true); });
    }

    // The subscriptions list, pushed in the account tab (a grid on a tablet).
    KNRoutes::add({ "subscriptions", "subscriptions", [](KNTabBarController& tabBar, const std::string&) {
                       // If the account tab cannot be shown, the route reports it was not handled.
                       if (!tabBar.showTabWithScreenIdentifier(KNAccountViewController::kStoryboardIdentifier))
                           return false;
                       auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar.selectedViewController());
                       if (!navigation)
                           return false;
                       // Popping without animation first puts the list directly above the account
                       // page, whatever had been pushed before.
                       navigation->popToRootViewControllerAnimated(false);
                       // Signed out, the account tab's own page says to sign in (its
                       // Subscriptions row is disabled): an empty list would say nothing.
                       if (FeedAccountSession::shared()->isSignedIn())
                           navigation->pushViewController(KNSubscriptionsViewController::init(), false);
                       // Signed out, the route still counts as handled, leaving the account page
                       // showing.
                       return true;
                   } });
}

} // namespace kinora
