#pragma once

#include <functional>

namespace platform {
class OperationQueue;
}

namespace kinora {

// The steps that the subsystems contribute to start-up and the lifecycle. The application
// delegate runs them in its fixed order; each subsystem installs its own steps, chaining
// to what was installed before where the order matters. Main thread only.
struct StartupHooks {
    std::function<void()> restoreCookies;
    std::function<void()> backupCookies;
    std::function<void()> loadUserProfileIfSignedIn;
    // Creates the store services, then the download manager, in that order.
    std::function<void()> createServices;
    std::function<void()> saveContext;
    std::function<void()> registerAudioSession;
    std::function<void()> skinCustomStyles;
    // Presents the main tab bar over the splash.
    std::function<void()> presentMainTabBar;
    // The download manager's queue, waited on while the application is in the background.
    std::function<platform::OperationQueue*()> downloadQueue;
    // Releases what createServices made, in the reverse order (end of process).
    std::function<void()> releaseServices;
};

} // namespace kinora
