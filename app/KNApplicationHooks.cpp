/*
 * Fills the shared YCApplicationHooks with closures that look up the shared delegate at each call
 * instead of capturing one, so they follow whatever delegate ApplicationLifetime has set and
 * answer an empty string or null once it is cleared.
 */
#include "app/KNApplicationHooks.h"

#include "app/YCAppDelegate.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

namespace kinora {

void installApplicationHooks()
{
    auto& hooks = YCApplicationHooks::shared();
    // The version needs no delegate: it is a static of YCAppDelegate.
    hooks.currentVersion = [] { return YCAppDelegate::currentVersion(); };
    hooks.currentLanguageName = [] {
        const auto delegate = YCAppDelegate::sharedDelegate();
        return delegate ? delegate->currentLanguageName() : std::string();
    };
    hooks.localeSelectionViewController = []() -> std::shared_ptr<platform::ui::ViewController> {
        const auto delegate = YCAppDelegate::sharedDelegate();
        return delegate ? delegate->localeSelectionViewController() : nullptr;
    };
    hooks.reachWifi = [] {
        const auto delegate = YCAppDelegate::sharedDelegate();
        return delegate ? delegate->reachWifi() : nullptr;
    };
    hooks.shareMessage = [] {
        const auto delegate = YCAppDelegate::sharedDelegate();
        return delegate ? delegate->shareMessage() : std::string();
    };
}

} // namespace kinora
