#pragma once

#include <functional>

namespace kinora {

// The alert that actions needing an account show when nobody is signed in, offering
// the account screen. Class operations only; main thread.
class YCAccountLoginRequiredAlertView {
public:
    static constexpr const char* kTitle = "Login Required";
    static constexpr const char* kMessage = "You have to log into your YouTube account first";
    static constexpr const char* kAccountButton = "Account";
    static constexpr const char* kCancelButton = "Cancel";

    // Whether a user is signed in; when not, shows the alert first.
    static bool alertIfNoSignedIn();
    static void show();
    // The alert's answer: button 0 ("Account") opens the account tab.
    static void clickedButtonAtIndex(int buttonIndex);

    // How the account tab is reached: set by the main tab bar once it exists.
    static void setGoToAccountHandler(std::function<void()>);
};

} // namespace kinora
