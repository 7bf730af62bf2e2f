#pragma once

#include "platform/ui/WindowShellDelegate.h"

#include <functional>
#include <memory>

namespace kinora {

// The desktop window's life as the application's: focus lost is "will resign active",
// minimised or hidden "did enter background" (downloads go on; the background task waits
// for them), restored "will enter foreground" then "did become active". Closing while
// downloads run asks first; "Quit" closes the window, after which the application's
// lifetime ends with "will terminate". Main thread only.
class KNWindowLifecycle final : public platform::ui::WindowShellDelegate, public std::enable_shared_from_this<KNWindowLifecycle> {
public:
    // closeWindow: ends the window (called after the user said "Quit"). shouldAsk: whether
    // closing now should ask first; by default, whether this process's downloads run.
    explicit KNWindowLifecycle(std::function<void()> closeWindow, std::function<bool()> shouldAsk = {});

    void windowWillResignActive() override;
    void windowDidEnterBackground() override;
    void windowWillEnterForeground() override;
    void windowDidBecomeActive() override;
    platform::ui::CloseDecision windowShouldClose() override;

private:
    std::function<void()> m_closeWindow;
    std::function<bool()> m_shouldAsk;
    // The question is on screen: another close request does not ask twice.
    bool m_asking { false };
};

} // namespace kinora
