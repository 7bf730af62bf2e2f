#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace kinora {

// The screens of the sign-in, which the account session shows when it has a screen to
// present them over. The session knows only this face; the screens themselves are the
// interface's (installed at start-up), and a process without them (the command line)
// signs in without screens. Main thread only.
class YCSignInScreens {
public:
    virtual ~YCSignInScreens() = default;

    // Presents the screen that stands for the sign-in pages over `presenting`, with a
    // button that calls `close`. Returns the navigation that holds it.
    virtual std::shared_ptr<platform::ui::NavigationController> presentSignIn(
        const platform::ui::ViewController::Pointer& presenting, std::function<void()> close) = 0;
    // Replaces the sign-in screen with the loading screen while the account loads.
    virtual void showSignInProgress(platform::ui::NavigationController&) = 0;
    // Presents the tutorial that explains how to sign in.
    virtual void presentTutorial(const platform::ui::ViewController::Pointer& presenting) = 0;
};

} // namespace kinora
