#pragma once

#include "platform/ui/Key.h"
#include "platform/ui/View.h"

#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class Dialog;
class EditableText;
class NavigationController;
class ScrollView;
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
    // The first responder's editable text, if it has one.
    EditableText* editableFirstResponder() const;
    // Input-method preedit text at the first responder's caret.
    void setMarkedText(const std::string&, std::size_t cursor);
    // Where the first responder's caret is, in window coordinates (for the input method).
    std::optional<Rect> textInputRect() const;

    // A key pressed on the desktop keyboard: editing keys go to the text being edited,
    // then Tab / Shift-Tab move the keyboard focus, Return or Space activates it, Escape
    // cancels the dialog in front or dismisses the presented screen, arrows move between
    // a focused tab bar's tabs, a segmented control's segments and a list's rows, else
    // they and Page Up/Down/Home/End scroll the focused or hovered list, Alt-Left goes back. Returns whether
    // the key did something.
    bool keyDown(Key, unsigned modifiers);
    // A screen's own keys (a player's F and Escape), asked after the text being edited and
    // before the window's; returns whether it took the key. Empty: none.
    using KeyHandler = std::function<bool(Key, unsigned modifiers)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    // Whether the window covers the whole display; the shell that shows it follows through
    // its handler (headless windows only keep the flag).
    bool isFullscreen() const { return m_fullscreen; }
    void setFullscreen(bool);
    void setFullscreenHandler(std::function<void(bool)> handler) { m_fullscreenHandler = std::move(handler); }
    // The view Tab has moved to (drawn with a focus ring), if it is still on screen.
    std::shared_ptr<View> keyboardFocus() const;
    void setKeyboardFocus(const std::shared_ptr<View>&);
    void moveKeyboardFocus(bool forward);
    // The views Tab visits in the screen in front, in reading order.
    std::vector<std::shared_ptr<View>> focusableViews() const;
    // The focus ring's rectangle in window coordinates.
    std::optional<Rect> focusRingRect() const;
    // Whether Tab stops at the view (an enabled control, an editable text, a list's row).
    static bool isKeyboardFocusable(const View&);
    // Scrolls the view into its list and activates it as Return on it would: a tap on
    // its centre, or its action when something covers it.
    bool activateView(const std::shared_ptr<View>&);

    // Where the window's top-left corner is on the desktop, in points (the shell keeps it).
    Point screenOrigin() const { return m_screenOrigin; }
    void setScreenOrigin(Point origin) { m_screenOrigin = origin; }

    // The pointer over the window (no button needed), for the wheel and the keyboard; the
    // PointerResponder views under it hear it enter, move and leave.
    void pointerMoved(Point);
    void pointerLeft();
    // A wheel or touchpad scroll at a point: moves the innermost scroll view there that
    // can move that way, by delta points (positive towards the content's end). Never
    // touches: a control under the pointer is not pressed. Returns whether it scrolled.
    bool scrollWheel(Point, double dx, double dy);

    // What is on screen: the chain of presented screens, the one in front, and the
    // navigation controller in front (in the top presented screen, the selected tab, or
    // the root).
    std::vector<std::shared_ptr<ViewController>> presentedViewControllers() const;
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<NavigationController> visibleNavigationController() const;
    // Whether the view is in this window and neither it nor an ancestor is hidden.
    bool isOnScreen(const View&) const;

    // A desktop resize: the window takes the new size and presented sheets re-centre.
    void resizeTo(Size);

    // Touches, in window coordinates; finger tells simultaneous touches apart.
    void sendTouch(Touch::Phase, Point location, int finger = 0);
    // Drops touches whose view is leaving the window.
    void forgetTouchesInside(const View*);

    // Rebuilds the overlays of shown alerts and action sheets (called by the presenter).
    void dialogsDidChange();
    // Rotation: resizes the window and tells the view controllers.
    void setFrame(Rect) override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    struct ActiveTouch {
        Touch touch;
        std::shared_ptr<View> view;
        std::vector<std::shared_ptr<class GestureRecognizer>> recognizers;
        bool viewCancelled { false };
    };
    void deliverToView(ActiveTouch&, Touch::Phase);
    bool activate(const std::shared_ptr<View>&);
    bool cancelFrontmost();
    bool scrollWithKey(Key);
    bool moveWithArrow(Key);
    void scrollFocusIntoView(const std::shared_ptr<View>&);
    ScrollView* keyboardScrollView() const;
    void damageFocusRing();
    void updateHover(const std::shared_ptr<View>& hit, std::optional<Point> location);

    std::shared_ptr<ViewController> m_rootViewController;
    std::vector<Rect> m_damage;
    std::weak_ptr<View> m_firstResponder;
    std::map<int, ActiveTouch> m_touches;
    std::vector<std::shared_ptr<View>> m_dialogOverlays;
    Point m_lastTapLocation;
    Clock::TimePoint m_lastTapTime {};
    int m_lastTapCount { 0 };
    std::weak_ptr<View> m_keyboardFocus;
    std::optional<Point> m_pointer;
    // The PointerResponder views under the pointer, innermost first.
    std::vector<std::weak_ptr<View>> m_hovered;
    KeyHandler m_keyHandler;
    std::function<void(bool)> m_fullscreenHandler;
    bool m_fullscreen { false };
    Point m_screenOrigin;
};

} // namespace platform::ui
