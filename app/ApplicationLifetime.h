#pragma once

#include "cache/DownloadStartupHooks.h"

#include <functional>
#include <memory>

namespace kinora {

class KNAppDelegate;

// The application in this process, from launch to shutdown: makes the product's
// delegate, gives it every subsystem's start-up steps, runs launch and start-up in the
// delegate's order, and on destruction shuts down as closing the window does (the store
// and the cookies saved, the download manager stopped, the services released, the
// delegate gone). The window and every command that touches the services go through
// here, so they share one start-up and one shutdown. Main thread only; one at a time.
class ApplicationLifetime {
public:
    struct Options {
        // The window's download manager runs the downloads; a command's keeps the rules.
        DownloadManagerRole downloads { DownloadManagerRole::KeepsRules };
        // The interface: the appearance, the scenes and the sign-in screens.
        bool withScreens { false };
        // Presents the main tab bar over the splash (the window only).
        std::function<void()> presentMainTabBar;
        // Shows the splash after launch (the window only). It is given the rest of
        // start-up (initMise, then startup) to run once it has appeared; without it,
        // start-up follows launch at once.
        std::function<void(std::function<void()> startUp)> showSplash;
    };

    // Null when the delegate does not let start-up go on.
    static std::unique_ptr<ApplicationLifetime> launch(Options);
    ~ApplicationLifetime();

    ApplicationLifetime(const ApplicationLifetime&) = delete;
    ApplicationLifetime& operator=(const ApplicationLifetime&) = delete;

    const std::shared_ptr<KNAppDelegate>& delegate() const { return m_delegate; }

private:
    explicit ApplicationLifetime(std::shared_ptr<KNAppDelegate>);

    std::shared_ptr<KNAppDelegate> m_delegate;
};

} // namespace kinora
