/*
 * Builds the sign-in screens inside the application's navigation controller. presentSignIn shows a
 * titled placeholder whose Done button runs the caller's close callback and returns its navigation
 * controller. The caller can later pass that controller to showSignInProgress, which swaps in a
 * dark loading screen. presentTutorial shows the tutorial scene from the phone main storyboard as
 * a form sheet.
 */
#include "ui/signin/KNSignInScreens.h"

#include "core/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCLoadingViewController.h"
#include "ui/chrome/YCNavigationController.h"

namespace kinora {

std::shared_ptr<platform::ui::NavigationController> KNSignInScreens::presentSignIn(
    const platform::ui::ViewController::Pointer& presenting, std::function<void()> close)
{
    // The sign-in pages are the browser's; this screen stands for them until the browser
    // hands the answer back.
    auto screen = std::make_shared<platform::ui::ViewController>();
    screen->setTitle(localized("Sign_in"));
    screen->navigationItem()->setLeftBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(platform::ui::BarButtonSystemItem::Done,
        [close = std::move(close)](platform::ui::BarButtonItem&) {
            // The callback may be empty; a tap then does nothing.
            if (close)
                close();
        }));
    screen->view()->setAutoresizingMask(platform::ui::AutoresizingFlexibleWidth | platform::ui::AutoresizingFlexibleHeight);
    auto navigation = std::make_shared<YCNavigationController>(screen);
    // Only a tablet gets a form sheet; a phone keeps the default modal style.
    if (platform::ui::userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad)
        navigation->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    presenting->presentViewController(navigation, true);
    return navigation;
}

void KNSignInScreens::showSignInProgress(platform::ui::NavigationController& navigation)
{
    auto loading = std::make_shared<YCLoadingViewController>();
    loading->setTitle(localized("Sign_in"));
    loading->view()->setBackgroundColor(platform::ui::Color::black());
    loading->spinner()->setActivityIndicatorViewStyle(platform::ui::ActivityIndicatorViewStyle::White);
    loading->spinner()->setColor(platform::ui::Color::whiteColor());
    // Replaces the whole stack without animation, so the loading screen is left alone with no way
    // back to the placeholder.
    navigation.setViewControllers({ loading }, false);
}

void KNSignInScreens::presentTutorial(const platform::ui::ViewController::Pointer& presenting)
{
    // The phone storyboard is used on a tablet too, and the tutorial is always a form sheet.
    auto storyboard = platform::ui::Storyboard::storyboardWithName(KNScenes::kMainStoryboardPhone);
    auto tutorial = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kTutorialSceneIdentifier) : nullptr;
    // If either the storyboard or the scene is missing, nothing is presented and the call returns
    // quietly.
    if (!tutorial)
        return;
    auto navigation = std::make_shared<YCNavigationController>(tutorial);
    navigation->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    presenting->presentViewController(navigation, true);
}

} // namespace kinora
