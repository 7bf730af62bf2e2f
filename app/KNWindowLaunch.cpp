#include "app/KNWindowLaunch.h"

#include "app/KNAppDelegate.h"
#include "core/MovieFullscreen.h"
#include "core/YCApplication.h"
#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNRoutes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCSplashViewController.h"

#include <utility>

namespace kinora {

using namespace platform::ui;

std::unique_ptr<KNWindowLaunch> KNWindowLaunch::start(std::shared_ptr<Window> window, DownloadManagerRole downloads)
{
    std::unique_ptr<KNWindowLaunch> launch(new KNWindowLaunch);
    launch->m_window = std::move(window);
    KNWindowLaunch* self = launch.get();

    ApplicationLifetime::Options options;
    options.downloads = downloads;
    options.withScreens = true;
    // The splash outlives start-up (it stays under the tab bar) and the launch object
    // owns it, so the hooks below may reach it through the launch object while it lives;
    // they hold it weakly all the same.
    options.showSplash = [self](std::function<void()> startUp) {
        auto splash = std::dynamic_pointer_cast<YCSplashViewController>(KNScenes::mainStoryboard()->instantiateInitialViewController());
        if (!splash)
            splash = std::make_shared<YCSplashViewController>();
        splash->setAppearanceHandler(std::move(startUp));
        self->m_splash = splash;
        self->m_window->setRootViewController(splash);
        self->m_window->makeKeyAndVisible();
    };
    options.presentMainTabBar = [self] {
        auto splash = self->m_splash;
        auto tabBar = std::dynamic_pointer_cast<KNTabBarController>(KNScenes::mainStoryboard()->instantiateViewControllerWithIdentifier("MainTabBarController"));
        auto delegate = YCAppDelegate::sharedDelegate();
        if (!splash || !tabBar || !delegate)
            return;
        delegate->setMainTabBarController(tabBar);
        splash->presentViewController(tabBar, false);
        // Links that arrived during start-up open now that the search tab listens.
        for (const auto& link : std::exchange(self->m_pendingLinks, {}))
            YCApplication::shared().openURL(link);
    };
    launch->m_application = ApplicationLifetime::launch(std::move(options));
    if (!launch->m_application)
        return nullptr;
    return launch;
}

KNWindowLaunch::~KNWindowLaunch()
{
    MovieFullscreen::set(false);
    m_application.reset();
}

std::shared_ptr<KNTabBarController> KNWindowLaunch::mainTabBarController() const
{
    auto delegate = YCAppDelegate::sharedDelegate();
    return delegate ? std::dynamic_pointer_cast<KNTabBarController>(delegate->mainTabBarController()) : nullptr;
}

platform::Status KNWindowLaunch::openRoute(const std::string& route)
{
    const auto found = KNRoutes::find(route);
    if (!found) {
        std::string known;
        for (const auto& usage : KNRoutes::usages())
            known += (known.empty() ? "" : ", ") + usage;
        return platform::Error("KNRouteErrorDomain", static_cast<long>(RouteError::Unknown), "no screen named " + route + " (screens: " + known + ")");
    }
    auto tabBar = mainTabBarController();
    if (!tabBar || !found->first.open(*tabBar, found->second))
        return platform::Error("KNRouteErrorDomain", static_cast<long>(RouteError::NotShown), "the screen " + route + " is not shown in this application");
    return platform::success();
}

bool KNWindowLaunch::openLink(const std::string& url)
{
    // Until start-up has made the tabs nobody would hear of the video: it waits for them.
    if (!mainTabBarController() && YCApplication::videoIDOfLink(url)) {
        m_pendingLinks.push_back(url);
        return true;
    }
    return YCApplication::shared().openURL(url);
}

} // namespace kinora
