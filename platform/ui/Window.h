#pragma once

#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

class Dialog;
class ViewController;

// The root of the view tree on a screen: holds the root view controller, the screens
// presented over it and the overlays of shown alerts; tracks the area that needs
// redrawing, the first responder and the touches in progress. Main thread only.
class Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    // The window that receives keyboard input and shows alerts.
    static std::shared_ptr<Window> keyWindow();
    void makeKeyAndVisible();

    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController>);

    // Adds a presented screen's view (or its dimming view) above the others, below
    // the alert overlays.
    void addContentView(std::shared_ptr<View>);

    // The area that changed since the last takeDamage(), in window coordinates.
    void addDamage(Rect);
    void setNeedsFullRedraw() { addDamage(bounds()); }
    const std::vector<Rect>& damage() const { return m_damage; }
    std::vector<Rect> takeDamage();
    bool needsRedraw() const { return !m_damage.empty() || View::activeAnimationCount() > 0; }

    // Keyboard focus.
    std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
    bool makeFirstResponder(const std::shared_ptr<View>&);
    void resignFirstResponderForced();
    // Keyboard input goes to the first responder.
    void insertText(const std::string&);
    void deleteBackward();
    void pressReturn();

    // Touches, in window coordinates; finger tells simultaneous touches apart.
    void sendTouch(Touch::Phase, Point location, int finger = 0);
    // Drops touches whose view is leaving the window.
    void forgetTouchesInside(const View*);

    // Rebuilds the overlays of shown alerts and action sheets (called by the presenter).
    void dialogsDidChange();
    // Rotation: resizes the window and tells the view controllers.
    void setFrame(Rect) override;

private:
    struct ActiveTouch {
        Touch touch;
        std::shared_ptr<View> view;
        std::vector<std::shared_ptr<class GestureRecognizer>> recognizers;
        bool viewCancelled { false };
    };
    void deliverToView(ActiveTouch&, Touch::Phase);

    std::shared_ptr<ViewController> m_rootViewController;
    std::vector<Rect> m_damage;
    std::weak_ptr<View> m_firstResponder;
    std::map<int, ActiveTouch> m_touches;
    std::vector<std::shared_ptr<View>> m_dialogOverlays;
    Point m_lastTapLocation;
    Clock::TimePoint m_lastTapTime {};
    int m_lastTapCount { 0 };
};

} // namespace platform::ui
