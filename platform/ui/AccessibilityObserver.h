#pragma once

namespace platform::ui {

class View;
class Window;

// Hears that the view tree may have changed, for an accessibility bridge to bring its
// objects up to date. At most one is installed; with none, views pay one null check.
// Main thread only.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;

    static AccessibilityObserver* installed();
    // Installs (or, with nullptr, removes) the observer; the caller keeps it alive.
    static void install(AccessibilityObserver*);

    // Something in the window was marked for redrawing: text, state, place or the tree.
    virtual void windowDidChange(Window&) = 0;
    // The view is being destroyed; forget it.
    virtual void viewWillBeDestroyed(const View&) = 0;
};

} // namespace platform::ui
