/*
 * Translates desktop shell events into the window's touches, scrolls, keys, text and size changes,
 * and drives the lifecycle delegate from focus and visibility events. handle() dispatches one
 * event, then forwards the caret's text input rectangle to the host if it moved. runPendingWork()
 * drains the main run loop and lays out after a batch of events, and timeUntilNextWork() tells the
 * shell how long it may sleep. Resizes and the orientation toggle both go through applySize(),
 * which keeps the cached scale, the main screen and the window in step.
 */
#include "platform/ui/WindowShellCore.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <cstdlib>

namespace platform::ui {

// The scale starts from the main screen's, so applySize() touches the screen and redraws only when
// a reported scale differs.
WindowShellCore::WindowShellCore(std::shared_ptr<Window> window, ShellHost* host)
    : m_window(std::move(window))
    , m_host(host)
    , m_scale(Screen::mainScreen().scale())
{
}

double WindowShellCore::drawingScale(int drawablePixels, int windowPoints, const char* override)
{
    if (override && *override) {
        char* end = nullptr;
        const double value = std::strtod(override, &end);
        // An override counts only if the whole string parses as a number from 0.5 to 4: "2" gives
        // 2, while "2x" or "8" fall through to the measured ratio.
        if (end && *end == '\0' && value >= 0.5 && value <= 4)
            return value;
    }
    // For example, 2560 drawable pixels over 1280 points gives 2, while a zero or negative size
    // gives 1 instead of dividing by zero.
    if (drawablePixels <= 0 || windowPoints <= 0)
        return 1;
    return double(drawablePixels) / windowPoints;
}

void WindowShellCore::applySize(Size points, double scale)
{
    // A non-positive width or height is ignored entirely, and so is any scale that comes with it.
    if (points.width <= 0 || points.height <= 0)
        return;
    // A scale of zero or less keeps the current one, and only a real change resets the screen
    // scale and forces a full redraw.
    if (scale > 0 && scale != m_scale) {
        m_scale = scale;
        Screen::mainScreen().setScale(scale);
        m_window->setNeedsFullRedraw();
    }
    Screen::mainScreen().setBoundsSize(points);
    m_window->resizeTo(points);
}

void WindowShellCore::toggleOrientation()
{
    Screen& screen = Screen::mainScreen();
    const InterfaceOrientation from = screen.orientation();
    const InterfaceOrientation to = isLandscape(from) ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeLeft;
    const Size size = m_window->bounds().size;
    // A window of 800×600 points becomes 600×800, from the size read before the orientation
    // changes.
    const Size turned { size.height, size.width };
    constexpr double duration = 0.3;
    auto root = m_window->rootViewController();
    // The root controller hears the rotation twice: with false before the screen and window
    // change, and with true after them.
    if (root)
        root->notifyRotation(from, to, duration, false);
    screen.setOrientation(to);
    applySize(turned, m_scale);
    if (root)
        root->notifyRotation(from, to, duration, true);
    if (m_host)
        m_host->setWindowSize(turned);
}

void WindowShellCore::setLifecycle(LifecycleState state)
{
    if (state == m_lifecycle)
        return;
    auto delegate = m_delegate.lock();
    const LifecycleState from = m_lifecycle;
    // The state is recorded even when there is no delegate, so later changes start from the right
    // state.
    m_lifecycle = state;
    if (!delegate)
        return;
    // Each step of the platform's order is heard once: active <-> inactive <-> background.
    if (from == LifecycleState::Active)
        delegate->windowWillResignActive();
    // From Active to Background this calls resign active, then enter background; from Background
    // to Active, enter foreground, then become active; from Inactive to Background, only enter
    // background.
    if (state == LifecycleState::Background)
        delegate->windowDidEnterBackground();
    if (from == LifecycleState::Background)
        delegate->windowWillEnterForeground();
    if (state == LifecycleState::Active)
        delegate->windowDidBecomeActive();
}

void WindowShellCore::handle(const ShellEvent& event)
{
    using Type = ShellEvent::Type;
    // The copy keeps the window alive until the dispatch and the text input update at the end have
    // finished.
    const auto keep = m_window;
    switch (event.type) {
    case Type::PointerDown:
        // With m_pointerDown, Moved and Ended touches go out only after a Began, so hover moves
        // and stray releases send no touch.
        m_pointerDown = true;
        // The pointer takes over from the keyboard: the focus ring goes.
        m_window->setKeyboardFocus(nullptr);
        m_window->pointerMoved(event.location);
        m_window->sendTouch(Touch::Phase::Began, event.location);
        break;
    case Type::PointerMoved:
        m_window->pointerMoved(event.location);
        if (m_pointerDown)
            m_window->sendTouch(Touch::Phase::Moved, event.location);
        break;
    case Type::PointerUp:
        if (m_pointerDown) {
            m_pointerDown = false;
            m_window->sendTouch(Touch::Phase::Ended, event.location);
        }
        break;
    case Type::PointerLeft:
        m_window->pointerLeft();
        break;
    case Type::Wheel:
        // Up (+y, away from the user) shows what is above: the offset goes down.
        m_window->scrollWheel(event.location, event.delta.x * kPointsPerWheelNotch, -event.delta.y * kPointsPerWheelNotch);
        break;
    case Type::KeyDown:
        if (event.key == Key::R && (event.modifiers & KeyModifierControl)) {
            toggleOrientation();
            break;
        }
        // Ctrl+Q and Ctrl+W close the window as its close button does.
        if ((event.key == Key::Q || event.key == Key::W) && (event.modifiers & KeyModifierControl)) {
            // Routing through CloseRequested lets the delegate still ask first.
            handle(ShellEvent { .type = Type::CloseRequested });
            break;
        }
        m_window->keyDown(event.key, event.modifiers);
        break;
    case Type::TextInput:
        m_window->insertText(event.text);
        break;
    case Type::TextEditing:
        // A negative cursor position is clamped to 0 before the conversion to size_t.
        m_window->setMarkedText(event.text, event.editingCursor < 0 ? 0 : static_cast<std::size_t>(event.editingCursor));
        break;
    case Type::Resized:
        applySize(event.size, event.scale);
        break;
    case Type::FocusLost:
        // Focus changes move only between Active and Inactive, so a backgrounded window stays
        // Background until it is shown or restored.
        if (m_lifecycle == LifecycleState::Active)
            setLifecycle(LifecycleState::Inactive);
        break;
    case Type::FocusGained:
        if (m_lifecycle == LifecycleState::Inactive)
            setLifecycle(LifecycleState::Active);
        break;
    case Type::Minimized:
    case Type::Hidden:
        setLifecycle(LifecycleState::Background);
        break;
    case Type::Restored:
    case Type::Shown:
        if (m_lifecycle == LifecycleState::Background)
            setLifecycle(LifecycleState::Active);
        m_window->setNeedsFullRedraw();
        break;
    case Type::Exposed:
        m_window->setNeedsFullRedraw();
        break;
    case Type::CloseRequested: {
        auto delegate = m_delegate.lock();
        // With no delegate the window closes at once; AskFirst leaves m_closed false until close()
        // is called.
        if (!delegate || delegate->windowShouldClose() == CloseDecision::CloseNow)
            m_closed = true;
        break;
    }
    case Type::WakeUp:
        break;
    }
    // This runs after every event, including the shortcuts that break out early.
    updateTextInputRect();
}

void WindowShellCore::updateTextInputRect()
{
    const auto rect = m_window->textInputRect();
    // A missing rect keeps the last one sent, and an unchanged rect is not sent again.
    if (!rect || rect == m_textInputRect)
        return;
    m_textInputRect = rect;
    if (m_host)
        m_host->setTextInputRect(*rect);
}

void WindowShellCore::runPendingWork()
{
    RunLoop::main().runUntilIdle();
    // Layout follows the run loop, so work done by tasks and timers is laid out before the caret
    // rect is read.
    m_window->layoutIfNeeded();
    updateTextInputRect();
}

std::optional<Clock::Duration> WindowShellCore::timeUntilNextWork() const
{
    RunLoop& loop = RunLoop::main();
    if (loop.hasPendingTasks())
        return Clock::Duration::zero();
    std::optional<Clock::Duration> wait;
    if (View::activeAnimationCount() > 0)
        wait = kFrameInterval;
    if (auto due = loop.nextTimerDue()) {
        const auto untilTimer = std::max(Clock::Duration::zero(), *due - loop.now());
        // While something animates, a timer 5 ms away gives 5 ms and one 40 ms away gives the 16
        // ms frame. An overdue timer gives zero, and no animation and no timer gives nullopt.
        wait = wait ? std::min(*wait, untilTimer) : untilTimer;
    }
    return wait;
}

} // namespace platform::ui
