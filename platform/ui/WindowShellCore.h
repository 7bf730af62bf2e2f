#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/ShellEvent.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowShellDelegate.h"

#include <memory>
#include <optional>

namespace platform::ui {

// What the core asks of the display side (the SDL shell, or a test's fake).
class ShellHost {
public:
    virtual ~ShellHost() = default;
    // The orientation toggle resizes the desktop window.
    virtual void setWindowSize(Size points) = 0;
    // The input method's candidate window goes near the caret.
    virtual void setTextInputRect(Rect windowPoints) = 0;
};

// The part of the desktop window shell that does not need a display: turns desktop
// events into the window's touches, wheel scrolls, keys, text and resizes, maps the
// window's states to the application's lifecycle, and says how long the shell may
// sleep. The SDL shell feeds it; tests feed it synthetic events. Main thread only;
// holds the host and the delegate weakly (the host must outlive it).
class WindowShellCore {
public:
    enum class LifecycleState { Active, Inactive, Background };

    // How far one wheel notch scrolls, in points.
    static constexpr double kPointsPerWheelNotch = 40;
    // The frame interval while something animates.
    static constexpr std::chrono::milliseconds kFrameInterval { 16 };

    WindowShellCore(std::shared_ptr<Window>, ShellHost*);

    Window& window() { return *m_window; }
    void setDelegate(std::weak_ptr<WindowShellDelegate> delegate) { m_delegate = std::move(delegate); }
    LifecycleState lifecycleState() const { return m_lifecycle; }

    // Handles one event.
    void handle(const ShellEvent&);
    // Runs the main run loop's ready work and pending layout (after a batch of events).
    void runPendingWork();
    // How long the shell may sleep before work is due: zero when tasks wait, a frame
    // while something animates, the time to the next timer, or nullopt (until an event).
    std::optional<Clock::Duration> timeUntilNextWork() const;

    // Closing: once closed, the shell's loop ends.
    bool closed() const { return m_closed; }
    void close() { m_closed = true; }

    // Pixels per point of the drawing.
    double scale() const { return m_scale; }
    // Drawable pixels over window points, unless an override (KINORA_SCALE) gives a
    // usable value (X11 reports 1 on a high-DPI screen).
    static double drawingScale(int drawablePixels, int windowPoints, const char* override);

    // Swaps the window's width and height and turns the screen (Ctrl+R).
    void toggleOrientation();

private:
    void applySize(Size points, double scale);
    void setLifecycle(LifecycleState);
    void updateTextInputRect();

    std::shared_ptr<Window> m_window;
    ShellHost* m_host;
    std::weak_ptr<WindowShellDelegate> m_delegate;
    LifecycleState m_lifecycle { LifecycleState::Active };
    bool m_pointerDown { false };
    bool m_closed { false };
    double m_scale { 1 };
    std::optional<Rect> m_textInputRect;
};

} // namespace platform::ui
