/*
 * Implements the view tree: geometry with animated in-between values, appearance, adding and
 * removing subviews, autoresizing and layout, redraw requests, coordinate conversion, hit testing
 * and touch forwarding, first-responder focus, block animations and accessibility descriptions,
 * plus the Layer setters. Setters of frame, bounds origin and alpha call recordForAnimation, which
 * saves the shown values into the innermost running animation block. animateWithDuration then
 * schedules a timer that drops those saved values when the time has passed. Every visible change
 * goes through invalidate, which turns the view's area into window coordinates and hands it to the
 * window as damage; views outside a window report nothing.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityObserver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace platform::ui {

namespace {

// The animation blocks being run, innermost last. Main thread only, like all views.
struct AnimationContext {
    // Seconds, as passed to animateWithDuration; copied into each Presentation the block records.
    double duration;
    double delay;
    unsigned options;
    // Unique per animateWithDuration call, so a view's Presentation can be matched to the call
    // that made it.
    std::uint64_t group;
    // Views that recorded a Presentation while this block ran, held weakly so an animation never
    // keeps a view alive.
    std::vector<std::weak_ptr<View>> views;
};
std::vector<AnimationContext> g_animationStack;
std::uint64_t g_nextGroup = 1;
bool g_animationsEnabled = true;
// Raised and lowered only by ActiveAnimation, so it counts the finishing timers that still exist.
int g_activeAnimations = 0;

// Converts fractional seconds to the clock's own tick type, e.g. 0.25 becomes a quarter second of
// Clock::Duration.
Clock::Duration seconds(double s)
{
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(s));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Declared early because the timer callback in animateWithDuration calls it before its definition
// in the second anonymous namespace.
void finishGroup(std::vector<std::weak_ptr<View>> views, std::uint64_t group, View::Completion completion);

} // namespace

// A null view gives the window coordinates unchanged; otherwise the point is converted down from
// the window.
Point Touch::locationInView(const View* view) const { return view ? view->convertPointFromView(locationInWindow, nullptr) : locationInWindow; }
Point Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

// Only the frame is set; the bounds origin starts at zero and m_needsLayout starts true, so the
// first layoutIfNeeded lays the view out.
View::View(Rect frame)
    : m_frame(frame)
{
}

View::~View()
{
    // Tells an installed accessibility observer before the members go away, so it can drop any
    // reference to this view.
    if (auto* observer = AccessibilityObserver::installed())
        observer->viewWillBeDestroyed(*this);
}

// Geometry ----------------------------------------------------------------------------

void View::recordForAnimation()
{
    // Outside any animation block, or with animations off, changes take effect with no in-between
    // values.
    if (g_animationStack.empty() || !g_animationsEnabled)
        return;
    AnimationContext& context = g_animationStack.back();
    // Only the first change in a block is recorded, so the starting values are the ones from
    // before the block even when several setters run.
    if (m_presentation && m_presentation->group == context.group)
        return;
    // Starts from what is shown now, so a view already moving begins its new animation from its
    // current in-between place rather than jumping.
    const Rect fromFrame = presentationFrame();
    const double fromAlpha = presentationAlpha();
    m_presentation = Presentation { fromFrame, fromAlpha, RunLoop::main().now(), seconds(context.duration), seconds(context.delay), context.options, context.group };
    context.views.push_back(weak_from_this());
}

void View::setFrame(Rect frame)
{
    // Equal frames return early, so no damage, layout or animation is recorded.
    if (frame == m_frame)
        return;
    recordForAnimation();
    const Rect old = m_frame;
    // Invalidating before and after the change covers both the area the view leaves and the one it
    // moves to.
    invalidate();
    m_frame = frame;
    invalidate();
    // Only a change of size touches subviews or layout; a pure move does neither.
    if (old.size != frame.size) {
        if (m_autoresizesSubviews)
            resizeSubviewsWithOldSize(old.size);
        setNeedsLayout();
    }
}

void View::setBounds(Rect bounds)
{
    // The origin is the scroll position: changing it moves the content, so it is redrawn and laid
    // out again.
    if (bounds.origin != m_boundsOrigin) {
        recordForAnimation();
        m_boundsOrigin = bounds.origin;
        invalidate();
        setNeedsLayout();
    }
    // A new size keeps the center fixed: frame (0,0,100,50) has center (50,25); bounds size 60x20
    // gives frame (20,15,60,20).
    if (bounds.size != m_frame.size) {
        const Point c = center();
        setFrame({ c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width, bounds.size.height });
    }
}

void View::setCenter(Point c)
{
    // Keeps the size and moves the origin so the frame's middle lands on the point.
    setFrame({ c.x - m_frame.width() / 2, c.y - m_frame.height() / 2, m_frame.width(), m_frame.height() });
}

double View::animationProgress() const
{
    // Without a Presentation the model values are shown, so progress is complete.
    if (!m_presentation)
        return 1;
    const auto elapsed = RunLoop::main().now() - m_presentation->start - m_presentation->delay;
    // Still in the delay: the old values are shown.
    if (elapsed <= Clock::Duration::zero())
        return 0;
    // A zero duration jumps straight to the end instead of dividing by zero.
    if (m_presentation->duration <= Clock::Duration::zero() || elapsed >= m_presentation->duration)
        return 1;
    const double t = std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(m_presentation->duration);
    if (m_presentation->options & AnimationOptionCurveLinear)
        return t;
    // Smoothstep easing: t = 0.25 gives 0.0625 × 2.5 = 0.15625, t = 0.5 gives 0.5.
    return t * t * (3 - 2 * t); // ease in and out
}

// The Presentation stays until the finishing timer clears it, so progress is checked too; a
// finished but uncleared animation is not animating.
bool View::isAnimating() const { return m_presentation && animationProgress() < 1; }

Rect View::presentationFrame() const
{
    if (!m_presentation)
        return m_frame;
    // Each of x, y, width and height moves on its own from the recorded start to the current model
    // value.
    const double t = animationProgress();
    const Rect& a = m_presentation->fromFrame;
    return { lerp(a.x(), m_frame.x(), t), lerp(a.y(), m_frame.y(), t), lerp(a.width(), m_frame.width(), t), lerp(a.height(), m_frame.height(), t) };
}

double View::presentationAlpha() const
{
    if (!m_presentation)
        return m_alpha;
    // Same progress as the frame, so alpha and position move together.
    return lerp(m_presentation->fromAlpha, m_alpha, animationProgress());
}

// Appearance ---------------------------------------------------------------------------

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // Damage has to be reported while the view is still unhidden, because invalidate does nothing
    // for hidden views; showing it reports after clearing the flag.
    if (hidden)
        invalidate();
    m_hidden = hidden;
    if (hidden) {
        // Hiding takes focus away from the first responder if it is this view or inside it; the
        // resign can still be refused by canResignFirstResponder.
        if (Window* w = window(); w && w->firstResponder() && w->firstResponder()->isDescendantOfView(this))
            w->firstResponder()->resignFirstResponder();
    } else {
        invalidate();
    }
}

void View::setAlpha(double alpha)
{
    // Clamping comes first, so setting 1.5 on a fully opaque view is a no-op.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    recordForAnimation();
    m_alpha = alpha;
    invalidate();
}

void View::setBackgroundColor(Color color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    invalidate();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    m_clipsToBounds = clips;
    invalidate();
}

void View::setContentMode(ContentMode mode)
{
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    setNeedsDisplay();
}

Color View::tintColor() const
{
    // An unset tint inherits the nearest ancestor's, falling back to system blue at the root.
    if (m_tintColor)
        return *m_tintColor;
    if (auto parent = superview())
        return parent->tintColor();
    return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> color)
{
    m_tintColor = color;
    setNeedsDisplay();
}

// Tree ---------------------------------------------------------------------------------

Window* View::window() const
{
    // Climbs to the root; it is a window only if the root really is a Window, so a detached tree
    // gives nullptr.
    const View* view = this;
    while (true) {
        auto parent = view->m_superview.lock();
        if (!parent)
            break;
        view = parent.get();
    }
    return dynamic_cast<Window*>(const_cast<View*>(view));
}

void View::attachTo(const Pointer& superview)
{
    // The caller has already put the view into the superview's list; this only links back and
    // sends the notifications.
    m_superview = superview;
    invalidate();
    didMoveToSuperview();
    // Window notifications reach the whole subtree only when the new parent is itself in a window.
    if (superview->window())
        notifyMovedToWindow();
}

void View::detachFromSuperview()
{
    auto parent = m_superview.lock();
    if (!parent)
        return;
    // The window is looked up while still attached, because it cannot be found after the link is
    // cut.
    Window* w = parent->window();
    if (w) {
        invalidate();
        // Focus and tracked touches inside the leaving subtree are dropped forcibly, ignoring
        // canResignFirstResponder.
        if (auto responder = w->firstResponder(); responder && (responder.get() == this || responder->isDescendantOfView(this)))
            w->resignFirstResponderForced();
        w->forgetTouchesInside(this);
    }
    parent->willRemoveSubview(*this);
    auto& siblings = parent->m_subviews;
    // Erasing from the parent's list may release the parent's reference; callers such as
    // removeFromSuperview hold their own.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const Pointer& v) { return v.get() == this; }), siblings.end());
    m_superview.reset();
    didMoveToSuperview();
    // Only a view that was in a window hears of leaving it; afterwards window() returns nullptr
    // for the whole subtree.
    if (w)
        notifyMovedToWindow();
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // Iterates over a copy so a didMoveToWindow that adds or removes subviews does not disturb the
    // loop.
    const auto children = m_subviews;
    for (const auto& child : children)
        child->notifyMovedToWindow();
}

void View::addSubview(Pointer view) { insertSubviewAtIndex(std::move(view), m_subviews.size()); }

void View::insertSubviewAtIndex(Pointer view, std::size_t index)
{
    // Null and self are ignored, so a view can never become its own subview.
    if (!view || view.get() == this)
        return;
    const Pointer keep = view; // removing it from its old place must not destroy it
    // Moving within the same parent reorders without detaching, so no superview or window
    // notifications are sent.
    if (view->superview().get() == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        const std::size_t old = static_cast<std::size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        // The erase shifted later positions down by one: in [A,B,C], moving A to index 3 becomes
        // index 2 after the erase, the end.
        if (old < index)
            --index;
        // Indexes past the end are clamped, so any large index means the front.
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
        view->invalidate();
        return;
    }
    // Detaching from any old parent first keeps the view in exactly one subview list.
    view->detachFromSuperview();
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    view->attachTo(shared_from_this());
}

void View::insertSubviewBelowSubview(Pointer view, const View* sibling)
{
    // An unknown sibling yields end(), so the view goes to the front.
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Pointer& v) { return v.get() == sibling; });
    insertSubviewAtIndex(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::insertSubviewAboveSubview(Pointer view, const View* sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Pointer& v) { return v.get() == sibling; });
    // An unknown sibling also puts the view at the front; a known one puts it right after the
    // sibling.
    const auto index = it == m_subviews.end() ? m_subviews.size() : static_cast<std::size_t>(it - m_subviews.begin()) + 1;
    insertSubviewAtIndex(std::move(view), index);
}

void View::removeFromSuperview()
{
    const Pointer keep = shared_from_this(); // the superview may hold the last reference
    detachFromSuperview();
}

void View::bringSubviewToFront(const View* view)
{
    // Views that are not subviews are ignored.
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Pointer& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // The copy keeps the view alive between erasing and re-adding it.
    Pointer moved = *it;
    m_subviews.erase(it);
    m_subviews.push_back(moved);
    moved->invalidate();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const Pointer& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    Pointer moved = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), moved);
    moved->invalidate();
}

bool View::isDescendantOfView(const View* ancestor) const
{
    // A view counts as its own descendant, so isDescendantOfView(this) is true.
    for (const View* view = this; view; view = view->m_superview.lock().get())
        if (view == ancestor)
            return true;
    return false;
}

View::Pointer View::viewWithTag(int tag)
{
    // Depth-first, this view first; since every tag starts at 0, asking for 0 usually returns this
    // view.
    if (m_tag == tag)
        return shared_from_this();
    for (const auto& child : m_subviews)
        if (auto found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

// Layout -------------------------------------------------------------------------------

void View::setNeedsLayout() { m_needsLayout = true; }

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        // The flag is cleared before layoutSubviews runs, so a layout that marks itself again is
        // run on the next pass rather than lost.
        m_needsLayout = false;
        // The controller, if any, brackets the view's own layout.
        auto controller = viewController();
        if (controller)
            controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // Children are laid out after their parent and from a copy, so a parent may add or remove
    // subviews in its layoutSubviews.
    const auto children = m_subviews;
    for (const auto& child : children)
        child->layoutIfNeeded();
}

void View::layoutSubviews() {}

void View::sizeToFit()
{
    // The current size is the proposal; the origin stays where it is.
    const Size size = sizeThatFits(m_frame.size);
    setFrame({ m_frame.origin, size });
}

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    // Called with the frame already changed, so the new size is read from it.
    const Size newSize = m_frame.size;
    // Distributes a change of length among the flexible parts in proportion to their
    // current lengths (evenly when they are all zero), as the platform's springs do.
    auto distribute = [](double delta, double oldLength, double start, double length, bool flexStart, bool flexLength, bool flexEnd, double& newStart, double& newLength) {
        newStart = start;
        newLength = length;
        // The margin between the child's far edge and the parent's far edge, before the change.
        const double end = oldLength - start - length;
        double total = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
        const int parts = int(flexStart) + int(flexLength) + int(flexEnd);
        if (parts == 0)
            return;
        // Each flexible part takes delta × its length / the flexible total. Old width 100 → 150,
        // child x 10 width 30 with flexible left margin and width: total 40, x becomes 22.5, width
        // 67.5, and the right margin stays 60 (22.5 + 67.5 + 60 = 150).
        auto share = [&](bool flex, double part) { return flex ? (total > 0 ? delta * part / total : delta / parts) : 0.0; };
        // The far margin gets no explicit share; it takes up whatever the start and length leave.
        newStart = start + share(flexStart, start);
        newLength = std::max(0.0, length + share(flexLength, length));
    };
    for (const auto& child : m_subviews) {
        const unsigned mask = child->m_autoresizingMask;
        // Children without a mask keep their frames.
        if (mask == AutoresizingNone)
            continue;
        const Rect f = child->m_frame;
        double x, w, y, h;
        distribute(newSize.width - oldSize.width, oldSize.width, f.x(), f.width(), mask & AutoresizingFlexibleLeftMargin,
            mask & AutoresizingFlexibleWidth, mask & AutoresizingFlexibleRightMargin, x, w);
        distribute(newSize.height - oldSize.height, oldSize.height, f.y(), f.height(), mask & AutoresizingFlexibleTopMargin,
            mask & AutoresizingFlexibleHeight, mask & AutoresizingFlexibleBottomMargin, y, h);
        // Goes through setFrame, so a child whose size changed lays out and resizes its own
        // subviews in turn.
        child->setFrame({ x, y, w, h });
    }
}

// Drawing ------------------------------------------------------------------------------

void View::invalidate()
{
    // Hidden views report nothing, so setHidden orders its invalidate calls around the flag.
    if (m_hidden)
        return;
    Window* w = window();
    if (!w)
        return;
    // Shadows and borders reach past the frame; cover them too.
    double margin = m_layer.borderWidth();
    // With border 2, shadow radius 4 and offset (3,-5) the area grows by 2 + 4 + 5 = 11 on every
    // side.
    if (m_layer.shadowOpacity() > 0)
        margin += m_layer.shadowRadius() + std::max(std::abs(m_layer.shadowOffset().width), std::abs(m_layer.shadowOffset().height));
    // Bounds coordinates, so the scroll origin cancels in conversion and the damage matches the
    // frame on screen.
    const Rect local = Rect { m_boundsOrigin, m_frame.size }.insetBy(-margin, -margin);
    w->addDamage(convertRectToView(local, nullptr));
}

void View::setNeedsDisplay() { invalidate(); }

// Unlike invalidate, this reports even while hidden and adds no border or shadow margin.
void View::setNeedsDisplayInRect(Rect rect)
{
    if (Window* w = window())
        w->addDamage(convertRectToView(rect, nullptr));
}

// The base view draws no content of its own.
void View::draw(GraphicsContext&, Rect) const {}

// Coordinates --------------------------------------------------------------------------

Point View::convertPointToView(Point p, const View* view) const
{
    // Up to the window, then down to the target.
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        // The root's own frame origin is not applied, so window coordinates are the root's
        // coordinates.
        if (!v->m_superview.lock())
            break;
        // Each step into the parent undoes the scroll origin and adds the frame origin.
        p = p - v->m_boundsOrigin + v->m_frame.origin;
    }
    // The root's own bounds origin is zero for windows; other roots are treated alike.
    if (!view)
        return p;
    return view->convertPointFromView(p, nullptr);
}

Point View::convertPointFromView(Point p, const View* view) const
{
    // A point from another view is first brought to window coordinates, then down to this one.
    if (view)
        p = view->convertPointToView(p, nullptr);
    // Collects this view and its ancestors below the root, so the offsets can be applied from the
    // top down.
    std::vector<const View*> chain;
    for (const View* v = this; v && v->m_superview.lock(); v = v->m_superview.lock().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = p - (*it)->m_frame.origin + (*it)->m_boundsOrigin;
    return p;
}

// Only the origin is converted; views neither scale nor rotate, so the size carries over.
Rect View::convertRectToView(Rect r, const View* view) const { return { convertPointToView(r.origin, view), r.size }; }
Rect View::convertRectFromView(Rect r, const View* view) const { return { convertPointFromView(r.origin, view), r.size }; }

// Touches ------------------------------------------------------------------------------

bool View::pointInside(Point p) const { return bounds().contains(p); }

View::Pointer View::hitTest(Point p, const Touch* touch)
{
    // Views that are hidden, not interactive, nearly transparent (alpha ≤ 0.01) or missed by the
    // point are skipped together with their whole subtree.
    if (m_hidden || !m_userInteractionEnabled || m_alpha <= 0.01 || !pointInside(p))
        return nullptr;
    // Front-most subviews are asked first, so the top view under the point wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const View& child = **it;
        // The same one-level step into the child as convertPointFromView.
        const Point local = p - child.m_frame.origin + child.m_boundsOrigin;
        if (auto hit = (*it)->hitTest(local, touch))
            return hit;
    }
    // No subview took the point, so this view is the hit.
    return shared_from_this();
}

View* View::nextResponderView() const { return m_superview.lock().get(); }

void View::touchesBegan(const Touch& touch)
{
    // Unhandled touches bubble to the superview and stop at the root.
    if (View* next = nextResponderView())
        next->touchesBegan(touch);
}

void View::touchesMoved(const Touch& touch)
{
    if (View* next = nextResponderView())
        next->touchesMoved(touch);
}

void View::touchesEnded(const Touch& touch)
{
    if (View* next = nextResponderView())
        next->touchesEnded(touch);
}

void View::touchesCancelled(const Touch& touch)
{
    if (View* next = nextResponderView())
        next->touchesCancelled(touch);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // The recognizer holds the view weakly, so it does not keep its view alive.
    recognizer->setView(weak_from_this());
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    std::erase_if(m_gestureRecognizers, [&](const auto& r) { return r.get() == recognizer; });
}

// Focus --------------------------------------------------------------------------------

bool View::becomeFirstResponder()
{
    // Views outside a window, or that refuse focus, return false; the window decides the rest.
    Window* w = window();
    if (!w || !canBecomeFirstResponder())
        return false;
    return w->makeFirstResponder(shared_from_this());
}

bool View::resignFirstResponder()
{
    Window* w = window();
    // Not being first responder counts as success.
    if (!w || w->firstResponder().get() != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    w->resignFirstResponderForced();
    return true;
}

bool View::isFirstResponder() const
{
    Window* w = window();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force)
{
    Window* w = window();
    if (!w)
        return true;
    // Nothing to do unless the first responder is this view or inside it.
    auto responder = w->firstResponder();
    if (!responder || !responder->isDescendantOfView(this))
        return true;
    // Forcing skips canResignFirstResponder and always succeeds.
    if (force) {
        w->resignFirstResponderForced();
        return true;
    }
    return responder->resignFirstResponder();
}

// Animations ---------------------------------------------------------------------------

namespace {

void finishGroup(std::vector<std::weak_ptr<View>> views, std::uint64_t group, View::Completion completion)
{
    (void)views;
    (void)group;
    // Completion reports true in every case.
    if (completion)
        completion(true);
}

// Counts an animation while its finishing timer exists: one whose run loop goes away
// before the timer fires (a test's manual clock) stops counting with it.
struct ActiveAnimation {
    // Lives inside the timer closure, so the count falls when the timer has fired or its run loop
    // destroys it unfired.
    ActiveAnimation() { ++g_activeAnimations; }
    ~ActiveAnimation() { --g_activeAnimations; }
    ActiveAnimation(const ActiveAnimation&) = delete;
    ActiveAnimation& operator=(const ActiveAnimation&) = delete;
};

} // namespace

void View::animateWithDuration(double duration, const std::function<void()>& animations, Completion completion)
{
    animateWithDuration(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations, Completion completion)
{
    // Group numbers start at 1 and are never reused, so stale Presentations cannot match a new
    // block.
    const std::uint64_t group = g_nextGroup++;
    // Pushed before the block so setters inside it find this context; a nested block pushes its
    // own and records its views there.
    g_animationStack.push_back(AnimationContext { duration, delay, options, group, {} });
    if (animations)
        animations();
    // The block's views are taken before popping; the reference into the stack is not valid after
    // pop_back.
    std::vector<std::weak_ptr<View>> views = std::move(g_animationStack.back().views);
    g_animationStack.pop_back();

    // Nothing recorded, no time, or animations off: any Presentation this group made is removed so
    // its changes show at once.
    if (views.empty() || duration + delay <= 0 || !g_animationsEnabled) {
        for (const auto& weak : views)
            if (auto view = weak.lock(); view && view->m_presentation && view->m_presentation->group == group)
                view->m_presentation.reset();
        // The platform reports completion on a later turn of the run loop, never inline.
        if (completion)
            RunLoop::main().post([completion = std::move(completion)] { completion(true); });
        return;
    }
    auto active = std::make_shared<ActiveAnimation>();
    // Fires at the end of delay plus duration; the views are held weakly, so ones destroyed
    // meanwhile are skipped.
    RunLoop::main().scheduleTimer(seconds(duration + delay), [views, group, completion = std::move(completion), active = std::move(active)]() mutable {
        for (const auto& weak : views) {
            auto view = weak.lock();
            // A view that a later block re-recorded belongs to that group now and is left for its
            // own timer.
            if (!view || !view->m_presentation || view->m_presentation->group != group)
                continue;
            view->m_presentation.reset();
            // Redraws at the final values once the in-between ones are gone.
            view->invalidate();
        }
        // The count drops before the completion runs, so a completion sees this group as finished.
        active.reset();
        finishGroup(std::move(views), group, std::move(completion));
    });
}

void View::transitionWithView(const Pointer& view, double duration, unsigned options, const std::function<void()>& animations, Completion completion)
{
    // The changes apply at once without recording, so only the fade below is animated.
    if (animations)
        performWithoutAnimation(animations);
    if (!view || duration <= 0 || !g_animationsEnabled) {
        if (completion)
            RunLoop::main().post([completion = std::move(completion)] { completion(true); });
        return;
    }
    // A cross-dissolve: the new content fades in from transparent.
    const double target = view->m_alpha;
    // The block runs before animateWithDuration returns, so capturing by reference is fine.
    animateWithDuration(duration, 0, options, [&] {
        view->m_alpha = 0;
        // Recording with alpha at 0 and then forcing fromAlpha to 0 makes the fade start from
        // transparent whatever was shown before.
        view->recordForAnimation();
        view->m_presentation->fromAlpha = 0;
        view->m_alpha = target;
        view->invalidate();
    }, std::move(completion));
}

bool View::areAnimationsEnabled() { return g_animationsEnabled; }
void View::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }

void View::performWithoutAnimation(const std::function<void()>& block)
{
    // The previous setting is restored, so nesting inside another performWithoutAnimation keeps
    // animations off.
    const bool was = g_animationsEnabled;
    g_animationsEnabled = false;
    block();
    g_animationsEnabled = was;
}

int View::activeAnimationCount() { return g_activeAnimations; }

// Accessibility ------------------------------------------------------------------------

namespace {
AccessibilityObserver* g_accessibilityObserver = nullptr;
}

AccessibilityObserver* AccessibilityObserver::installed() { return g_accessibilityObserver; }
void AccessibilityObserver::install(AccessibilityObserver* observer) { g_accessibilityObserver = observer; }

AccessibilityDescription View::accessibilityDescription() const
{
    AccessibilityDescription d;
    d.name = accessibilityLabel();
    d.description = m_accessibilityHint;
    d.set(AccessibilityStateEnabled);
    // Visible only looks at this view's own flags; Showing below also asks the window and the
    // clipping ancestors.
    const bool visible = !m_hidden && m_alpha > 0.01;
    d.set(AccessibilityStateVisible, visible);
    Window* w = window();
    if (w) {
        const Rect inWindow = convertRectToView(bounds(), nullptr);
        // Starts from the window's own on-screen check and the same transparency threshold as hit
        // testing.
        bool showing = w->isOnScreen(*this) && m_alpha > 0.01;
        // Scrolled out of its list or clipped away by a parent (a closed drop-down) is not
        // on show either.
        if (showing && !inWindow.isEmpty()) {
            // Clipped by the window's bounds and then by every clipping ancestor, stopping early
            // once nothing is left.
            Rect visible = inWindow.intersection(w->bounds());
            for (auto a = superview(); a && !visible.isEmpty(); a = a->superview())
                if (a->m_clipsToBounds)
                    visible = visible.intersection(a->convertRectToView(a->bounds(), nullptr));
            showing = !visible.isEmpty();
        }
        d.set(AccessibilityStateShowing, showing);
        // Bounds are reported in screen coordinates, offset by the window's place on screen.
        d.bounds = { inWindow.origin + w->screenOrigin(), inWindow.size };
        if (Window::isKeyboardFocusable(*this)) {
            d.set(AccessibilityStateFocusable);
            auto focus = w->keyboardFocus();
            auto responder = w->firstResponder();
            // Focused when the view holds either the keyboard focus or the first responder.
            d.set(AccessibilityStateFocused, focus.get() == this || responder.get() == this);
            if (d.action.empty())
                d.action = "click";
        }
    }
    // The subclass hook runs after the common states, so it can change them; an explicitly set
    // role overrides even what the subclass sets.
    describeAccessibility(d);
    if (m_accessibilityRole)
        d.role = *m_accessibilityRole;
    // A dialog without a name of its own is called by its first text (its title).
    if (d.name.empty() && (d.role == AccessibilityRole::Alert || d.role == AccessibilityRole::Dialog || d.role == AccessibilityRole::Menu)) {
        const std::string texts = accessibilityTextOfSubviews();
        // Takes the text before the first ", ", i.e. the first label; with a single label find
        // gives npos and the whole text is kept.
        d.name = texts.substr(0, texts.find(", "));
    }
    return d;
}

std::string View::accessibilityTextOfSubviews() const
{
    std::string joined;
    std::function<void(const View&)> visit = [&](const View& view) {
        for (const auto& child : view.m_subviews) {
            // A hidden or nearly transparent subview is skipped together with everything inside
            // it.
            if (child->m_hidden || child->m_alpha <= 0.01)
                continue;
            if (auto* label = dynamic_cast<const Label*>(child.get()); label && !label->text().empty()) {
                if (!joined.empty())
                    joined += ", ";
                joined += label->text();
            }
            // Descends even below labels, so nested labels are included in pre-order.
            visit(*child);
        }
    };
    visit(*this);
    return joined;
}

bool View::accessibilityActivate()
{
    // Views that are not on screen cannot be activated; the window performs the action.
    Window* w = window();
    if (!w || !w->isOnScreen(*this))
        return false;
    return w->activateView(std::const_pointer_cast<View>(shared_from_this()));
}

// Layer --------------------------------------------------------------------------------

void Layer::setBorderWidth(double v) { m_borderWidth = v; m_owner.invalidate(); }
void Layer::setBorderColor(Color v) { m_borderColor = v; m_owner.invalidate(); }
void Layer::setCornerRadius(double v) { m_cornerRadius = v; m_owner.invalidate(); }
bool Layer::masksToBounds() const { return m_owner.clipsToBounds(); }
void Layer::setMasksToBounds(bool v) { m_owner.setClipsToBounds(v); }
void Layer::setShadowColor(Color v) { m_shadowColor = v; m_owner.invalidate(); }
// Invalidating before and after covers both the old and the new shadow area.
void Layer::setShadowOffset(Size v) { m_owner.invalidate(); m_shadowOffset = v; m_owner.invalidate(); }
void Layer::setShadowOpacity(double v) { m_shadowOpacity = v; m_owner.invalidate(); }
// Both calls are needed because the radius widens or narrows the area that invalidate covers.
void Layer::setShadowRadius(double v) { m_owner.invalidate(); m_shadowRadius = v; m_owner.invalidate(); }
void Layer::setMask(Image::Pointer image, Rect frame)
{
    // The layer keeps a reference to the image; a null image is stored as it is.
    m_maskImage = std::move(image);
    m_maskFrame = frame;
    m_owner.invalidate();
}

} // namespace platform::ui
