#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class ActionSheet;
class AlertView;
class NavigationController;

enum class SwipeDirection { Right, Left, Up, Down };

// Drives a window the way a person would, without a display: finds views by
// accessibility identifier or text, taps, drags, swipes and types, rotates, moves the
// manual clock, and reads what is on screen (navigation stack, presented screens,
// alerts, action sheets). After every action the main run loop runs until idle and
// pending layout passes run. Main thread only.
class TestDriver {
public:
    // Drives a new key window the size of the configured screen.
    explicit TestDriver(ManualClock* clock = nullptr);
    TestDriver(std::shared_ptr<Window> window, ManualClock* clock);

    Window& window() { return *m_window; }
    std::shared_ptr<Window> windowPointer() const { return m_window; }
    void setRootViewController(std::shared_ptr<ViewController>);

    // Finding: only views on screen (not hidden, inside the window) count; the one in
    // front wins.
    View::Pointer findById(const std::string& identifier) const;
    View::Pointer findByText(const std::string& text) const;
    std::vector<View::Pointer> findAllByText(const std::string& text) const;
    template<typename T>
    std::shared_ptr<T> find(const std::string& identifierOrText) const
    {
        auto view = findById(identifierOrText);
        if (!std::dynamic_pointer_cast<T>(view))
            view = findByText(identifierOrText);
        return std::dynamic_pointer_cast<T>(view);
    }
    template<typename T>
    std::vector<std::shared_ptr<T>> findAll() const
    {
        std::vector<std::shared_ptr<T>> result;
        visit([&](const View::Pointer& v) {
            if (auto t = std::dynamic_pointer_cast<T>(v))
                result.push_back(t);
        });
        return result;
    }
    // Whether the view is in the window and neither it nor an ancestor is hidden.
    bool isOnScreen(const View::Pointer&) const;
    // All texts on screen, in drawing order (for failure messages).
    std::vector<std::string> visibleTexts() const;

    // Touches. Each returns whether the touch landed on the view (or inside it).
    bool tap(const View::Pointer&);
    bool tapText(const std::string& text);
    bool tapId(const std::string& identifier);
    bool tapAt(Point windowLocation);
    bool doubleTap(const View::Pointer&);
    bool touchDown(const View::Pointer&, Point offsetFromCenter = {});
    void touchMove(Point windowLocation);
    void touchUp(Point windowLocation);
    void touchUp();
    void drag(Point from, Point to, int steps = 8);
    void swipe(const View::Pointer&, SwipeDirection, double distance = 120);

    // Keyboard, to the first responder.
    void type(const std::string& text);
    void deleteBackward(int times = 1);
    void pressReturn();

    // Rotates when the screen in front allows the orientation; returns whether it did.
    bool rotate(InterfaceOrientation);

    // Time.
    void advance(double seconds);
    // Lets every running animation finish (moves the clock by a second).
    void finishAnimations() { advance(1.0); }
    // Runs pending tasks and layout passes.
    void settle();

    // What is on screen.
    std::vector<std::shared_ptr<ViewController>> presentedViewControllers() const;
    std::shared_ptr<ViewController> topViewController() const;
    // The navigation controller in front (in the top presented screen, the selected
    // tab, or the root), and its stack.
    std::shared_ptr<NavigationController> visibleNavigationController() const;
    std::vector<std::shared_ptr<ViewController>> navigationStack() const;
    std::vector<std::shared_ptr<AlertView>> alerts() const;
    std::vector<std::shared_ptr<ActionSheet>> actionSheets() const;
    std::shared_ptr<AlertView> topAlert() const;
    std::shared_ptr<ActionSheet> topActionSheet() const;
    // Chooses a button of the dialog in front by title, as a tap would.
    bool clickDialogButton(const std::string& title);

    // Draws the window at device scale and writes a PNG.
    Status snapshot(const std::filesystem::path&);

private:
    void visit(const std::function<void(const View::Pointer&)>&) const;
    Point centerOf(const View::Pointer&) const;

    std::shared_ptr<Window> m_window;
    ManualClock* m_clock;
    Point m_lastTouch;
};

} // namespace platform::ui
