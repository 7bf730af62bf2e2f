#pragma once

namespace platform::ui {

// What closing the window does: go now, or leave the window open while the application
// asks (and later calls WindowShellCore::close() itself).
enum class CloseDecision { CloseNow, AskFirst };

// Hears the desktop window's life: the application maps these to its own lifecycle
// (resign active, background, foreground, become active, terminate). Each call comes
// once per change of state, on the main thread; the shell holds the delegate weakly.
class WindowShellDelegate {
public:
    virtual ~WindowShellDelegate() = default;
    virtual void windowWillResignActive() {}
    virtual void windowDidEnterBackground() {}
    virtual void windowWillEnterForeground() {}
    virtual void windowDidBecomeActive() {}
    virtual CloseDecision windowShouldClose() { return CloseDecision::CloseNow; }
};

} // namespace platform::ui
