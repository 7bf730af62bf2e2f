/*
 * Creates the product delegate, makes it the shared delegate and fills one StartupHooks set from
 * the session, store and download subsystems, plus the screen hooks when asked. It then runs
 * launch, and start-up either at once or from the splash's callback. Destroying the returned
 * object tells the delegate it terminates and clears every process-wide registration launch made.
 */
#include "app/ApplicationLifetime.h"

#include "app/KNAllScenes.h"
#include "app/KNAppDelegate.h"
#include "cache/StoreServices.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCYouTubeSessionService.h"
#include "ui/chrome/YCTabBarController.h"
#include "ui/chrome/YCAppearance.h"
#include "ui/signin/KNSignInScreens.h"

namespace kinora {

std::unique_ptr<ApplicationLifetime> ApplicationLifetime::launch(Options options)
{
    auto delegate = std::make_shared<KNAppDelegate>();
    // Set before any hook is installed or launch runs, so code that asks for the shared delegate
    // during launch finds this one.
    YCAppDelegate::setSharedDelegate(delegate);

    // Order matters where hooks chain: the store services come before the download
    // manager, which is made over them.
    StartupHooks hooks;
    YCYouTubeSessionService::installStartupHooks(hooks);
    installStoreStartupHooks(hooks);
    // The delegate keeps these hooks, so capturing it strongly would make a cycle; held weakly, a
    // hook run after shutdown does nothing or returns null.
    std::weak_ptr<KNAppDelegate> weakDelegate = delegate;
    installDownloadStartupHooks(hooks, [weakDelegate] {
        auto strong = weakDelegate.lock();
        return strong ? strong->reachWifi() : nullptr;
    }, options.downloads);
    if (options.withScreens) {
        hooks.skinCustomStyles = [] {
            YCAppearance::skinCustomStyles();
            registerAllScenes();
        };
        YCYouTubeSessionService::setSignInScreens(std::make_shared<KNSignInScreens>());
        // The login-required alert's Account button shows the account tab.
        YCAccountLoginRequiredAlertView::setGoToAccountHandler([weakDelegate] {
            if (const auto strong = weakDelegate.lock())
                if (const auto& tabBar = strong->mainTabBarController())
                    tabBar->goToAccount();
        });
        hooks.registerAudioSession = [weakDelegate] {
            if (const auto strong = weakDelegate.lock())
                strong->registerAudioSession();
        };
    }
    hooks.presentMainTabBar = std::move(options.presentMainTabBar);
    delegate->setStartupHooks(std::move(hooks));

    // Hand the delegate over to the lifetime at once, so a refused start-up still shuts
    // down what launch began.
    std::unique_ptr<ApplicationLifetime> lifetime(new ApplicationLifetime(delegate));
    // Returning null here destroys lifetime, so its destructor's terminate, release and clearing
    // steps still run.
    if (!delegate->didFinishLaunchingWithOptions())
        return nullptr;
    // With a splash, launch returns at once and initMise and startup run later from the splash's
    // callback, only while the delegate still exists; a false initMise then skips startup but
    // cannot make launch return null.
    if (options.showSplash) {
        std::weak_ptr<KNAppDelegate> weak = delegate;
        options.showSplash([weak] {
            if (auto strong = weak.lock(); strong && strong->initMise())
                strong->startup();
        });
        return lifetime;
    }
    // Without a splash, a false initMise returns null and shuts down through the destructor, as a
    // refused launch does.
    if (!delegate->initMise())
        return nullptr;
    delegate->startup();
    return lifetime;
}

ApplicationLifetime::ApplicationLifetime(std::shared_ptr<KNAppDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

// The delegate hears it terminates before releaseServices runs, and the shared delegate is cleared
// last.
ApplicationLifetime::~ApplicationLifetime()
{
    m_delegate->applicationWillTerminate();
    m_delegate->releaseServices();
    m_delegate->setMainTabBarController(nullptr);
    YCYouTubeSessionService::setSignInScreens(nullptr);
    YCAccountLoginRequiredAlertView::setGoToAccountHandler({});
    YCAppDelegate::setSharedDelegate(nullptr);
}

} // namespace kinora
