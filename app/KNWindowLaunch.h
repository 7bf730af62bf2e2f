#pragma once

#include "app/ApplicationLifetime.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class KNTabBarController;
class YCSplashViewController;

// The application in a window: the splash becomes the window's root and the window is
// shown after launch; once the splash has appeared, start-up runs and presents the main
// tab bar over it. Destroying it shuts the application down (the window itself stays
// with its owner). Main thread only; one at a time.
class KNWindowLaunch {
public:
    static std::unique_ptr<KNWindowLaunch> start(std::shared_ptr<platform::ui::Window>, DownloadManagerRole);
    ~KNWindowLaunch();

    KNWindowLaunch(const KNWindowLaunch&) = delete;
    KNWindowLaunch& operator=(const KNWindowLaunch&) = delete;

    const std::shared_ptr<YCSplashViewController>& splash() const { return m_splash; }
    // Null until start-up has run.
    std::shared_ptr<KNTabBarController> mainTabBarController() const;
    ApplicationLifetime& application() { return *m_application; }

    // Shows a route (`main`, `settings`, `more`, a tab, ...); a usage error names the
    // known ones, a failure says the screen is not shown.
    enum class RouteError { Unknown = 2, NotShown = 1 };
    platform::Status openRoute(const std::string& route);
    // A link handed to the application: a video link opens the video in the application
    // (after start-up, when it comes before).
    bool openLink(const std::string& url);

private:
    KNWindowLaunch() = default;

    std::shared_ptr<platform::ui::Window> m_window;
    std::shared_ptr<YCSplashViewController> m_splash;
    std::unique_ptr<ApplicationLifetime> m_application;
    std::vector<std::string> m_pendingLinks;
};

} // namespace kinora
