#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/AccessibilityDescription.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionCurveEaseInOut = 0,
    AnimationOptionCurveLinear = 1 << 0,
    AnimationOptionTransitionCrossDissolve = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionAllowUserInteraction = 1 << 3,
};

// A rectangle in a tree of views: the unit of layout, drawing and touch handling. Views
// are always owned through std::shared_ptr (create them with std::make_shared); a view
// owns its subviews and refers to its superview weakly. Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    using Pointer = std::shared_ptr<View>;
    using Completion = std::function<void(bool finished)>;

    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. The frame is in the superview's bounds coordinates; the bounds origin is
    // the scroll position of the content.
    Rect frame() const { return m_frame; }
    virtual void setFrame(Rect);
    Rect bounds() const { return { m_boundsOrigin, m_frame.size }; }
    void setBounds(Rect);
    Point center() const { return m_frame.center(); }
    void setCenter(Point);
    // Where the view is drawn now: the frame, or its in-between value while animating.
    Rect presentationFrame() const;
    double presentationAlpha() const;
    bool isAnimating() const;

    // Appearance.
    bool hidden() const { return m_hidden; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    double alpha() const { return m_alpha; }
    void setAlpha(double);
    Color backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(Color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool);
    bool opaque() const { return m_opaque; }
    void setOpaque(bool v) { m_opaque = v; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode);
    Layer& layer() { return m_layer; }
    const Layer& layer() const { return m_layer; }
    Color tintColor() const;
    void setTintColor(std::optional<Color>);

    // Identity.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string id) { m_accessibilityIdentifier = std::move(id); }
    // The text a person would read on this view (labels, button titles, fields); the test
    // driver finds views by it.
    virtual std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }

    // Accessibility: what the view is to an assistive technology, built now. The toolkit's
    // views describe themselves; a screen sets a role, label or hint where a picture
    // carries the meaning (a thumbnail's title, an icon button's purpose).
    AccessibilityDescription accessibilityDescription() const;
    void setAccessibilityRole(AccessibilityRole role) { m_accessibilityRole = role; }
    const std::string& accessibilityHint() const { return m_accessibilityHint; }
    void setAccessibilityHint(std::string hint) { m_accessibilityHint = std::move(hint); }
    // Performs the view's action the way a tap or the Return key would (scrolled into
    // view first); false when it has none or is not on screen.
    virtual bool accessibilityActivate();
    // The texts of the labels inside, in tree order, joined by ", " (a row's name).
    std::string accessibilityTextOfSubviews() const;
    // Sets a slider's or a segmented control's value as a drag or an arrow key would.
    virtual bool accessibilitySetValue(double) { return false; }

    // The tree.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<Pointer>& subviews() const { return m_subviews; }
    void addSubview(Pointer);
    void insertSubviewAtIndex(Pointer, std::size_t index);
    void insertSubviewBelowSubview(Pointer, const View* sibling);
    void insertSubviewAboveSubview(Pointer, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View*);
    void sendSubviewToBack(const View*);
    bool isDescendantOfView(const View*) const;
    Pointer viewWithTag(int tag);
    // The window at the root of this view's tree, or nullptr when it is not on screen.
    Window* window() const;
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void willRemoveSubview(View&) {}

    // Layout: a change of size marks the view for layout; layoutIfNeeded runs the
    // pending passes top-down before drawing and after every test-driver action.
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = static_cast<AutoresizingMask>(mask); }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool v) { m_autoresizesSubviews = v; }
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size) const { return m_frame.size; }
    void sizeToFit();

    // Drawing.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(Rect);
    // Draws the view's own content (not its background or subviews) in bounds coordinates.
    virtual void draw(GraphicsContext&, Rect dirty) const;
    // Draws over the subviews, in bounds coordinates (a scroll view's indicators).
    virtual void drawOverSubviews(GraphicsContext&, Rect dirty) const { (void)dirty; }

    // Coordinates. A null view means the window.
    Point convertPointToView(Point, const View* view) const;
    Point convertPointFromView(Point, const View* view) const;
    Rect convertRectToView(Rect, const View* view) const;
    Rect convertRectFromView(Rect, const View* view) const;

    // Touches.
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool v) { m_userInteractionEnabled = v; }
    bool multipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool v) { m_multipleTouchEnabled = v; }
    virtual Pointer hitTest(Point, const Touch* = nullptr);
    virtual bool pointInside(Point) const;
    // Default: pass the touch on to the next responder (the view controller of this
    // view, then the superview).
    virtual void touchesBegan(const Touch&);
    virtual void touchesMoved(const Touch&);
    virtual void touchesEnded(const Touch&);
    virtual void touchesCancelled(const Touch&);

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer>);
    void removeGestureRecognizer(const GestureRecognizer*);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // Keyboard focus: the window keeps the one first responder.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The first responder gives up focus if it is this view or inside it.
    bool endEditing(bool force);
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    virtual bool canResignFirstResponder() const { return true; }

    // The view controller whose view this is (its next responder), or nullptr.
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(std::weak_ptr<ViewController> controller) { m_viewController = std::move(controller); }

    // Animations: changes of frame, bounds and alpha made inside the block take effect
    // at once in the model and are shown moving from their old values over the
    // duration, on the main run loop's clock. The completion runs when it has passed.
    static void animateWithDuration(double duration, const std::function<void()>& animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations, Completion completion);
    // Runs the changes at once and fades the view's new content in over the duration.
    static void transitionWithView(const Pointer& view, double duration, unsigned options, const std::function<void()>& animations, Completion completion = {});
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool);
    // Runs a block with animations switched off.
    static void performWithoutAnimation(const std::function<void()>&);
    // How many animation groups are still running (the window shell keeps redrawing).
    static int activeAnimationCount();

protected:
    // Adds what this kind of view knows to the common description (role, states,
    // value, text); called by accessibilityDescription().
    virtual void describeAccessibility(AccessibilityDescription&) const {}
    // Called after the frame's size changed; resizes subviews by their masks.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    // Marks the area the view covers on screen as needing a redraw.
    void invalidate();
    // The responder after this view: its view controller's handler, else the superview.
    View* nextResponderView() const;

private:
    friend class Layer;
    friend class Window;
    struct Presentation {
        Rect fromFrame;
        double fromAlpha;
        Clock::TimePoint start;
        Clock::Duration duration;
        Clock::Duration delay;
        unsigned options;
        std::uint64_t group;
    };
    void recordForAnimation();
    void attachTo(const Pointer& superview);
    void detachFromSuperview();
    void notifyMovedToWindow();
    double animationProgress() const;

    Rect m_frame;
    Point m_boundsOrigin;
    bool m_hidden { false };
    double m_alpha { 1 };
    Color m_backgroundColor { Color::clear() };
    bool m_clipsToBounds { false };
    bool m_opaque { true };
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    std::optional<Color> m_tintColor;
    Layer m_layer { *this };
    int m_tag { 0 };
    std::string m_accessibilityIdentifier;
    std::string m_accessibilityLabel;
    std::string m_accessibilityHint;
    std::optional<AccessibilityRole> m_accessibilityRole;
    std::weak_ptr<View> m_superview;
    std::vector<Pointer> m_subviews;
    AutoresizingMask m_autoresizingMask { AutoresizingNone };
    bool m_autoresizesSubviews { true };
    bool m_needsLayout { true };
    bool m_userInteractionEnabled { true };
    bool m_multipleTouchEnabled { false };
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::weak_ptr<ViewController> m_viewController;
    std::optional<Presentation> m_presentation;
};

} // namespace platform::ui
