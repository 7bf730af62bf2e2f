#pragma once

#include "service/YCSignInScreens.h"

namespace kinora {

// The sign-in screens: a screen in the application's navigation style that stands for
// the browser's sign-in pages (a form sheet on a tablet), the loading screen while the
// account loads, and the tutorial scene of the phone storyboard.
class KNSignInScreens final : public YCSignInScreens {
public:
    std::shared_ptr<platform::ui::NavigationController> presentSignIn(
        const platform::ui::ViewController::Pointer& presenting, std::function<void()> close) override;
    void showSignInProgress(platform::ui::NavigationController&) override;
    void presentTutorial(const platform::ui::ViewController::Pointer& presenting) override;

    static constexpr const char* kTutorialSceneIdentifier = "KNAccountTutorialViewController";
};

} // namespace kinora
