#pragma once

#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/Reachability.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace kinora {

// What the screens ask of the application delegate, which lives on a floor above them:
// the application installs these once its delegate exists. A screen used without it (a
// test of the screen alone) gets the defaults: empty answers, nothing ended, helpers
// really started. Main thread only.
struct YCApplicationHooks {
    std::function<std::string()> currentVersion;
    // The localization key of the interface language's name.
    std::function<std::string()> currentLanguageName;
    // The language picker, reporting the choice to the delegate.
    std::function<std::shared_ptr<platform::ui::ViewController>()> localeSelectionViewController;
    // The Wi-Fi monitor whose change notification the download manager observes.
    std::function<std::shared_ptr<platform::Reachability>()> reachWifi;
    // The text shared when telling friends about the application.
    std::function<std::string()> shareMessage;
    // Ends the application (the user agreed to restart it).
    std::function<void()> terminate;
    // Whether mail can be written (none: whether the desktop's mail helper is installed).
    std::function<bool()> canSendMail;
    // Starts desktop helpers: the mail program, other applications.
    std::shared_ptr<platform::ProcessLauncher> launcher { platform::ProcessLauncher::system() };

    static YCApplicationHooks& shared();
    // Back to the defaults.
    static void reset();
};

} // namespace kinora
