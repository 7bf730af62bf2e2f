#pragma once

#include "app/KNAppDelegate.h"
#include "core/ServiceEndpoints.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"
#include "ui/chrome/KNScenes.h"

#include <memory>

namespace kinora::testing {

// A fresh installation on a device of the chosen kind: own home and preferences, a
// manual clock, the English string table, the application delegate with its language
// table, the scenes, and a key window driven by a test driver.
class UiTestEnvironment {
public:
    explicit UiTestEnvironment(platform::ui::UserInterfaceIdiom idiom = platform::ui::UserInterfaceIdiom::Phone)
    {
        platform::ui::Screen::configure(idiom);
        platform::ui::Appearance::shared().reset();
        platform::ui::AlertPresenter::shared().resetForTesting();
        platform::LanguageSwitcher::shared().setLanguage("en");
        delegate = std::make_shared<KNAppDelegate>();
        YCAppDelegate::setSharedDelegate(delegate);
        delegate->initLocaleSystem();
        platform::LanguageSwitcher::shared().setLanguage("en");
        KNScenes::registerScenes();
        // Screens that load feeds by themselves (the featured tab) must never reach the
        // network: every host is a loopback port nothing listens on, unless a test
        // points the endpoints at its stand-in.
        (void)ServiceEndpoints::configure(std::string("http://127.0.0.1:9"));
        driver = std::make_unique<platform::ui::TestDriver>(&app.clock());
    }
    ~UiTestEnvironment()
    {
        driver.reset();
        platform::ui::AlertPresenter::shared().resetForTesting();
        YCAppDelegate::setSharedDelegate(nullptr);
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
    }

    AppEnvironment app;
    std::shared_ptr<KNAppDelegate> delegate;
    std::unique_ptr<platform::ui::TestDriver> driver;
};

} // namespace kinora::testing
