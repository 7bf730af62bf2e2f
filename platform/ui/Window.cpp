/*
 * Routes input and redraw bookkeeping for the root of a view tree. Keys, text input, pointer
 * hover, wheel scrolls and touches arrive here and go on to the first responder, the Tab focus,
 * hovered PointerResponder views, scroll views, or gesture recognizers and hit-tested views. The
 * root controller's view sits at subview index 0, presented screens are inserted above it by
 * addContentView, and dialog overlays sit on top, rebuilt by dialogsDidChange. Focus traversal
 * only looks inside the frontmost of these layers. Changed areas collect in m_damage as a short
 * list of merged rectangles until takeDamage hands them over. Touch records live in m_touches per
 * finger from Began to Ended or Cancelled, and since recognizer actions may erase them
 * mid-delivery, each step looks them up again.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityObserver.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PointerResponder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace platform::ui {

namespace {
// Held weakly, so being key does not keep a window alive; keyWindow() returns null once its last
// owner lets go.
std::weak_ptr<Window> g_keyWindow;
// Two taps closer than this in time and space make a double tap.
constexpr auto kMultiTapInterval = std::chrono::milliseconds(350);
constexpr double kMultiTapDistance = 25;
// The finger a keyboard activation (Return on a focused control) taps with.
constexpr int kKeyboardFinger = -100;
// How far one arrow key press scrolls a list, in points.
constexpr double kKeyScrollStep = 40;
// The focus ring stands this far outside the focused view.
constexpr double kFocusRingOutset = 3;

// The first matching type decides: a text field counts only while enabled, a text view only while
// editable, any other control only while enabled, and table or collection cells always; every
// other view is passed over by Tab.
bool isFocusableView(const View& view)
{
    if (auto* field = dynamic_cast<const TextField*>(&view))
        return field->enabled();
    if (auto* text = dynamic_cast<const TextView*>(&view))
        return text->editable();
    if (auto* control = dynamic_cast<const Control*>(&view))
        return control->enabled();
    return dynamic_cast<const TableViewCell*>(&view) || dynamic_cast<const CollectionViewCell*>(&view);
}
} // namespace

bool Window::isKeyboardFocusable(const View& view) { return isFocusableView(view); }

Window::Window(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

std::shared_ptr<Window> Window::keyWindow() { return g_keyWindow.lock(); }

void Window::makeKeyAndVisible()
{
    // Made key before anything else, so keyWindow() already equals this when setRootViewController
    // later tests it to decide whether appearance callbacks are due.
    g_keyWindow = std::static_pointer_cast<Window>(shared_from_this());
    setHidden(false);
    if (m_rootViewController) {
        // The root controller is told it appears without animation, begin and end back to back.
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
    // Builds the overlay for a dialog the presenter already holds, so it shows as soon as the
    // window does.
    dialogsDidChange();
    setNeedsFullRedraw();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Taken before the swap: appearance callbacks go out only while this is the key window.
    const bool visible = keyWindow().get() == this;
    if (m_rootViewController) {
        if (visible)
            m_rootViewController->beginAppearanceTransition(false, false);
        // Checked first so that taking out an old controller does not go through view() on a
        // controller whose view was never loaded.
        if (m_rootViewController->isViewLoaded())
            m_rootViewController->view()->removeFromSuperview();
        if (visible)
            m_rootViewController->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    auto view = m_rootViewController->view();
    // Sized to the whole window and resized with it; index 0 keeps it beneath presented screens
    // and dialog overlays.
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubviewAtIndex(view, 0);
    if (visible) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

void Window::addContentView(std::shared_ptr<View> view)
{
    // Presented screens go above everything but the alert overlays.
    std::size_t index = subviews().size();
    // Finds the lowest subview that is a dialog overlay; with none, index stays at the end and the
    // view goes on top.
    for (std::size_t i = 0; i < subviews().size(); ++i)
        if (std::find(m_dialogOverlays.begin(), m_dialogOverlays.end(), subviews()[i]) != m_dialogOverlays.end()) {
            index = i;
            break;
        }
    insertSubviewAtIndex(std::move(view), index);
}

void Window::setFrame(Rect frame) { View::setFrame(frame); }

void Window::resizeTo(Size size)
{
    // An unchanged size does nothing, so repeated resize events cost no redraw.
    if (size == bounds().size)
        return;
    setFrame({ frame().origin, size });
    // Presented sheets keep their size and stay centred.
    for (const auto& presented : presentedViewControllers())
        if (presented->isViewLoaded())
            presented->view()->setFrame(presented->frameForPresentationInBounds(bounds()));
    setNeedsFullRedraw();
}

// What is on screen -------------------------------------------------------------------

std::vector<std::shared_ptr<ViewController>> Window::presentedViewControllers() const
{
    std::vector<std::shared_ptr<ViewController>> result;
    // Follows presentedViewController links out from the root, so the result runs back to front
    // and is empty when there is no root or nothing is presented.
    for (auto vc = m_rootViewController; vc;) {
        auto presented = vc->presentedViewController();
        if (!presented)
            break;
        result.push_back(presented);
        vc = presented;
    }
    return result;
}

std::shared_ptr<ViewController> Window::topViewController() const
{
    auto presented = presentedViewControllers();
    return presented.empty() ? m_rootViewController : presented.back();
}

bool Window::isOnScreen(const View& view) const
{
    // A view in another window, or in none, is off screen; then every ancestor is checked, so one
    // hidden container hides all inside it. Alpha plays no part here.
    if (view.window() != this)
        return false;
    for (const View* v = &view; v; v = v->superview().get())
        if (v->isHidden())
            return false;
    return true;
}

std::shared_ptr<NavigationController> Window::visibleNavigationController() const
{
    auto vc = topViewController();
    // Walks down from the front screen: a navigation controller is returned, a tab bar controller
    // continues into its selected tab, any other controller continues into a child whose view is
    // on screen. If several children are on screen the last one in child order wins; if none is,
    // next stays null and the result is null.
    while (vc) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(vc))
            return navigation;
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc)) {
            vc = tabs->selectedViewController();
            continue;
        }
        // A container screen: look into the child whose view is on screen.
        std::shared_ptr<ViewController> next;
        for (const auto& child : vc->childViewControllers())
            if (child->isViewLoaded() && isOnScreen(*child->view()))
                next = child;
        vc = next;
    }
    return nullptr;
}

// Damage -----------------------------------------------------------------------------

void Window::addDamage(Rect rect)
{
    // Clipped to the window first; damage lying wholly outside adds nothing.
    rect = rect.intersection(bounds());
    if (rect.isEmpty())
        return;
    // Merge with an overlapping area so a list of small changes stays short.
    for (auto& existing : m_damage) {
        // Merges when the areas overlap, or when their union is at most 20% larger than the two
        // areas together. Example: 10x10 at x 0 and 10x10 at x 12 make a 22x10 union, 220 <= 240,
        // so they merge; the second at x 30 makes 40x10, 400 > 240, so it stays apart. Only the
        // first matching entry grows, and it is not merged again with the others.
        if (existing.intersects(rect) || existing.united(rect).width() * existing.united(rect).height() <= (existing.width() * existing.height() + rect.width() * rect.height()) * 1.2) {
            existing = existing.united(rect);
            if (auto* observer = AccessibilityObserver::installed())
                observer->windowDidChange(*this);
            return;
        }
    }
    m_damage.push_back(rect);
    if (auto* observer = AccessibilityObserver::installed())
        observer->windowDidChange(*this);
    // Past 16 entries the whole list collapses into its one bounding rectangle, trading overdraw
    // for a bounded list.
    if (m_damage.size() > 16) {
        Rect all;
        for (const auto& r : m_damage)
            all = all.united(r);
        m_damage = { all };
    }
}

std::vector<Rect> Window::takeDamage()
{
    std::vector<Rect> damage;
    // Swapping leaves m_damage empty, so the next frame starts from nothing.
    damage.swap(m_damage);
    return damage;
}

// Focus ------------------------------------------------------------------------------

bool Window::makeFirstResponder(const std::shared_ptr<View>& view)
{
    auto current = m_firstResponder.lock();
    // Asking for the current responder again succeeds without consulting a delegate or resigning
    // anything.
    if (current == view)
        return true;
    // A text field's delegate may veto before the current responder is asked to resign, so a
    // refused field leaves the focus untouched.
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
        if (auto delegate = field->delegate().lock(); delegate && !delegate->textFieldShouldBeginEditing(*field))
            return false;
    }
    // The current responder may refuse to resign; then nothing changes and false is returned.
    if (current && !current->resignFirstResponder())
        return false;
    m_firstResponder = view;
    view->didBecomeFirstResponder();
    return true;
}

void Window::resignFirstResponderForced()
{
    auto current = m_firstResponder.lock();
    // Cleared before the callback so the resigning view already sees that it no longer holds the
    // responder.
    m_firstResponder.reset();
    if (current)
        current->didResignFirstResponder();
}

void Window::insertText(const std::string& text)
{
    // Text for any responder that is neither a text field nor a text view is dropped.
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->insertText(text);
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->insertText(text);
}

EditableText* Window::editableFirstResponder() const
{
    auto responder = firstResponder();
    if (!responder)
        return nullptr;
    // Null unless the responder also implements EditableText.
    return dynamic_cast<EditableText*>(responder.get());
}

void Window::setMarkedText(const std::string& text, std::size_t cursor)
{
    if (auto* editable = editableFirstResponder())
        editable->setMarkedText(text, cursor);
}

std::optional<Rect> Window::textInputRect() const
{
    auto* editable = editableFirstResponder();
    if (!editable)
        return std::nullopt;
    // The caret rectangle is in the editing view's coordinates; converting to null gives window
    // coordinates.
    return editable->editingView().convertRectToView(editable->caretRect(), nullptr);
}

// Keyboard ----------------------------------------------------------------------------

void Window::setFullscreen(bool fullscreen)
{
    // The handler hears only real changes, never a repeat of the current state.
    if (fullscreen == m_fullscreen)
        return;
    m_fullscreen = fullscreen;
    if (m_fullscreenHandler)
        m_fullscreenHandler(fullscreen);
}

bool Window::keyDown(Key key, unsigned modifiers)
{
    // Keeps the window alive through handlers that might drop its last owner.
    const auto keep = shared_from_this();
    if (auto* editable = editableFirstResponder(); editable && editable->handleEditingKey(key, modifiers))
        return true;
    if (m_keyHandler) {
        // A copy: the handler may replace itself.
        const auto handler = m_keyHandler;
        if (handler(key, modifiers))
            return true;
    }
    // Alt-Left pops only when the visible navigation stack holds at least two screens; with one,
    // the key is reported unhandled rather than eaten.
    if (key == Key::Left && (modifiers & KeyModifierAlt)) {
        auto navigation = visibleNavigationController();
        if (!navigation || navigation->viewControllers().size() < 2)
            return false;
        navigation->popViewControllerAnimated(true);
        return true;
    }
    switch (key) {
    case Key::Tab:
        moveKeyboardFocus(!(modifiers & KeyModifierShift));
        return true;
    case Key::Return:
        // With a first responder, Return goes to it (a field's return key, a newline in a text
        // view); otherwise it presses the Tab focus.
        if (firstResponder()) {
            pressReturn();
            return true;
        }
        return activate(keyboardFocus());
    case Key::Space:
        // Typed into the text being edited, never a press.
        if (editableFirstResponder())
            return false;
        return activate(keyboardFocus());
    case Key::Escape:
        return cancelFrontmost();
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
        // Arrows with any modifier skip focus movement and only scroll; an arrow that moves no
        // focus also falls back to scrolling.
        if (modifiers == KeyModifierNone && moveWithArrow(key))
            return true;
        return scrollWithKey(key);
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
    case Key::End:
        return scrollWithKey(key);
    default:
        return false;
    }
}

std::shared_ptr<View> Window::keyboardFocus() const
{
    auto focus = m_keyboardFocus.lock();
    // A focus view that is gone or hidden reads as no focus, but the weak pointer is kept, so the
    // focus comes back if the view shows again.
    return focus && isOnScreen(*focus) ? focus : nullptr;
}

void Window::damageFocusRing()
{
    // Damages 2 points beyond the ring, which already stands kFocusRingOutset outside the view.
    if (auto ring = focusRingRect())
        addDamage(ring->insetBy(-2, -2));
}

void Window::setKeyboardFocus(const std::shared_ptr<View>& view)
{
    auto current = m_keyboardFocus.lock();
    if (current == view)
        return;
    // The old ring's area is damaged before the change and the new one's after, so both get
    // redrawn.
    damageFocusRing();
    m_keyboardFocus = view;
    damageFocusRing();
}

std::optional<Rect> Window::focusRingRect() const
{
    auto focus = keyboardFocus();
    if (!focus)
        return std::nullopt;
    return focus->convertRectToView(focus->bounds(), nullptr).insetBy(-kFocusRingOutset, -kFocusRingOutset);
}

std::vector<std::shared_ptr<View>> Window::focusableViews() const
{
    // Only the screen in front: the alert overlay, else the top presented screen.
    const View* scope = this;
    // A dialog overlay takes precedence over any presented screen; the top presented screen is the
    // scope only if its view is loaded and on screen, otherwise the whole window is searched.
    if (!m_dialogOverlays.empty())
        scope = m_dialogOverlays.back().get();
    else if (auto top = topViewController(); top && top != m_rootViewController && top->isViewLoaded() && isOnScreen(*top->view()))
        scope = top->view().get();
    struct Entry {
        std::shared_ptr<View> view;
        Rect frame;
    };
    std::vector<Entry> found;
    std::function<void(const std::shared_ptr<View>&, Rect)> visit = [&](const std::shared_ptr<View>& view, Rect visible) {
        // Hidden, nearly transparent (alpha 0.01 or less) or non-interactive views prune their
        // whole subtree.
        if (view->isHidden() || view->alpha() <= 0.01 || !view->userInteractionEnabled())
            return;
        const Rect frame = view->convertRectToView(view->bounds(), nullptr);
        // Rows scrolled out of a list still take the focus (and are scrolled in), but not
        // those of a list that is itself out of sight (a closed drop-down).
        const bool list = dynamic_cast<ScrollView*>(view.get()) != nullptr;
        if (list && (frame.intersection(visible).width() <= 1 || frame.intersection(visible).height() <= 1))
            return;
        // Clipping containers narrow the visible area for their descendants; scroll views do not,
        // which is why rows scrolled out of a visible list still qualify.
        if (view->clipsToBounds() && !list)
            visible = visible.intersection(frame);
        // A view needs more than one point of overlap with the visible area in both directions to
        // count.
        if (isFocusableView(*view) && frame.intersection(visible).width() > 1 && frame.intersection(visible).height() > 1)
            found.push_back({ view, frame });
        for (const auto& child : view->subviews())
            visit(child, visible);
    };
    for (const auto& child : scope->subviews())
        visit(child, scope == this ? bounds() : scope->convertRectToView(scope->bounds(), nullptr));
    // Reading order: top to bottom, then left to right; the tree order breaks ties.
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Tops are compared rounded, so tops of 10.2 and 10.4 count as one line and are ordered by
        // left edge, while 10.4 and 10.6 round to 10 and 11 and stay in top order.
        if (std::lround(a.frame.minY()) != std::lround(b.frame.minY()))
            return a.frame.minY() < b.frame.minY();
        return a.frame.minX() < b.frame.minX();
    });
    std::vector<std::shared_ptr<View>> views;
    for (auto& entry : found)
        views.push_back(std::move(entry.view));
    return views;
}

void Window::moveKeyboardFocus(bool forward)
{
    // Recomputed on each press, so it follows whatever is on screen now.
    const auto views = focusableViews();
    if (views.empty())
        return;
    std::shared_ptr<View> current = keyboardFocus();
    // With no Tab focus yet, the text being edited is the starting point.
    if (!current)
        current = firstResponder();
    auto it = std::find(views.begin(), views.end(), current);
    std::shared_ptr<View> next;
    // Wraps around: forward past the last goes to the first, backward before the first to the
    // last, and a start not in the list picks the first or last. Example: views A, B, C with focus
    // on C; forward gives A.
    if (it == views.end())
        next = forward ? views.front() : views.back();
    else if (forward)
        next = std::next(it) == views.end() ? views.front() : *std::next(it);
    else
        next = it == views.begin() ? views.back() : *std::prev(it);
    // The field being left must resign first; if it refuses, the focus stays where it was.
    if (auto responder = firstResponder(); responder && responder != next && !responder->resignFirstResponder())
        return;
    if (!isOnScreen(*next) || !isFocusableView(*next)) {
        // Leaving the field changed the screen (a search bar's cancel button went with
        // its editing): step again from the same place in the new order.
        const auto again = focusableViews();
        if (again.empty())
            return;
        auto at = std::find(again.begin(), again.end(), current);
        if (at == again.end())
            next = forward ? again.front() : again.back();
        else if (forward)
            next = std::next(at) == again.end() ? again.front() : *std::next(at);
        else
            next = at == again.begin() ? again.back() : *std::prev(at);
    }
    setKeyboardFocus(next);
    // Views that can also become first responder do so, so tabbing into a field starts editing it.
    if (next->canBecomeFirstResponder())
        next->becomeFirstResponder();
    scrollFocusIntoView(next);
}

void Window::scrollFocusIntoView(const std::shared_ptr<View>& view)
{
    // A focused row or control inside a list is scrolled into view.
    for (auto v = view->superview(); v; v = v->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v)) {
            // Only the nearest enclosing scroll view scrolls, without animation.
            scroll->scrollRectToVisible(view->convertRectToView(view->bounds(), scroll.get()), false);
            break;
        }
}

bool Window::activateView(const std::shared_ptr<View>& view)
{
    if (!view || !isOnScreen(*view))
        return false;
    const auto keep = shared_from_this();
    // The list is scrolled and laid out before the tap so the hit test at the view's centre sees
    // its new position.
    scrollFocusIntoView(view);
    layoutIfNeeded();
    return activate(view);
}

bool Window::moveWithArrow(Key key)
{
    auto focus = keyboardFocus();
    if (!focus)
        return false;
    const bool horizontal = key == Key::Left || key == Key::Right;
    // -1 for Left and Up, +1 for Right and Down; distances below are multiplied by it so that
    // ahead is always positive.
    const int step = key == Key::Left || key == Key::Up ? -1 : 1;
    // A segmented control: the neighbouring segment, as a tap on it would choose.
    if (auto segmented = std::dynamic_pointer_cast<SegmentedControl>(focus)) {
        if (!horizontal)
            return false;
        int index = segmented->selectedSegmentIndex();
        // Walks from the selected segment in the key's direction, skipping disabled segments.
        // Example: four segments with segment 1 selected, Right with segment 2 disabled picks 3.
        for (int i = index + step; i >= 0 && i < segmented->numberOfSegments(); i += step)
            if (segmented->isEnabledForSegmentAtIndex(i))
                return segmented->accessibilitySetValue(i);
        return true; // at the end: the focus stays, nothing scrolls
    }
    // A tab of a tab bar: the neighbouring tab takes the focus and is chosen.
    if (auto tab = std::dynamic_pointer_cast<TabBarButton>(focus)) {
        if (!horizontal)
            return false;
        auto bar = std::dynamic_pointer_cast<TabBar>(tab->superview());
        if (!bar)
            return false;
        const int count = static_cast<int>(bar->items().size());
        int index = 0;
        // index ends at count when the button is not among the bar's buttons; that case, like
        // running off either end, reports the key handled without moving.
        while (index < count && bar->buttonAtIndex(index) != tab)
            ++index;
        const int next = index + step;
        if (index == count || next < 0 || next >= count)
            return true;
        auto button = bar->buttonAtIndex(next);
        // Unlike Tab, the neighbouring tab is both focused and tapped.
        setKeyboardFocus(button);
        activate(button);
        return true;
    }
    // A row of a list: the nearest focusable row that way in the same list.
    const bool row = dynamic_cast<TableViewCell*>(focus.get()) || dynamic_cast<CollectionViewCell*>(focus.get());
    if (!row)
        return false;
    std::shared_ptr<ScrollView> list;
    // The nearest enclosing scroll view is the list; rows are searched only within it.
    for (auto v = focus->superview(); v && !list; v = v->superview())
        list = std::dynamic_pointer_cast<ScrollView>(v);
    if (!list)
        return false;
    std::shared_ptr<View> best;
    double bestDistance = 0;
    std::function<void(const std::shared_ptr<View>&, Rect)> visit = [&](const std::shared_ptr<View>& v, Rect from) {
        if (v->isHidden())
            return;
        if (v != focus && (dynamic_cast<TableViewCell*>(v.get()) || dynamic_cast<CollectionViewCell*>(v.get())) && isFocusableView(*v)) {
            const Rect r = v->convertRectToView(v->bounds(), list.get());
            // Both centres are in the list's coordinates. Example: focus centre (100,50), Down: a
            // row at (100,94) scores 44 + 0*4 = 44 and one at (200,60) scores 10 + 100*4 = 410, so
            // the row straight below wins.
            const double along = horizontal ? (r.center().x - from.center().x) * step : (r.center().y - from.center().y) * step;
            const double across = horizontal ? std::abs(r.center().y - from.center().y) : std::abs(r.center().x - from.center().x);
            // Left and Right only accept rows whose centre lies within half the focused row's
            // height vertically; Up and Down accept any column but weigh sideways offset four
            // times.
            const bool sameLine = horizontal ? across < from.height() / 2 : true;
            // Rows level with or behind the focus, at most 1 point ahead, are never chosen.
            if (along > 1 && sameLine) {
                const double distance = along + across * 4;
                if (!best || distance < bestDistance) {
                    best = v;
                    bestDistance = distance;
                }
            }
            return; // rows inside rows are not rows of this list
        }
        for (const auto& child : v->subviews())
            visit(child, from);
    };
    auto search = [&] {
        const Rect from = focus->convertRectToView(focus->bounds(), list.get());
        for (const auto& child : list->subviews())
            visit(child, from);
    };
    search();
    if (!best) {
        // The last row on screen: the list scrolls on and makes its next rows.
        if (!scrollWithKey(key))
            return false;
        // Lays out so newly made rows exist before searching again; if there is still none, the
        // key counts as handled since the list did scroll.
        layoutIfNeeded();
        search();
        if (!best)
            return true;
    }
    setKeyboardFocus(best);
    scrollFocusIntoView(best);
    return true;
}

bool Window::activate(const std::shared_ptr<View>& view)
{
    if (!view)
        return false;
    // As a tap on its centre would, so a switch flips and a cell selects, through the
    // same touch handling; a control hidden behind another is sent its action directly.
    const Point center = view->convertPointToView(view->bounds().center(), nullptr);
    // The hit test runs from the window, so a view covered by another one fails it.
    auto hit = hitTest(center, nullptr);
    if (hit && (hit == view || hit->isDescendantOfView(view.get()))) {
        // Began then Ended at the same point make a tap through the recognizers and the view;
        // kKeyboardFinger keeps this record apart from touches on other fingers, since a Began
        // replaces only its own finger's record.
        sendTouch(Touch::Phase::Began, center, kKeyboardFinger);
        sendTouch(Touch::Phase::Ended, center, kKeyboardFinger);
        return true;
    }
    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
        control->sendActionsForControlEvents(ControlEventTouchUpInside);
        return true;
    }
    // A covered view that is not a Control reports failure, so the key falls through.
    return false;
}

bool Window::cancelFrontmost()
{
    // A visible dialog in front takes Escape; with no cancel button it reports the key unhandled
    // rather than dismissing anything.
    if (auto dialog = AlertPresenter::shared().topDialog(); dialog && dialog->visible()) {
        if (dialog->cancelButtonIndex() < 0)
            return false;
        dialog->clickButtonAtIndex(dialog->cancelButtonIndex());
        return true;
    }
    auto presented = presentedViewControllers();
    if (presented.empty())
        return false;
    // Otherwise only the frontmost presented screen is dismissed, one per press.
    presented.back()->dismissViewControllerAnimated(true);
    return true;
}

ScrollView* Window::keyboardScrollView() const
{
    // The list holding the focused view, else the innermost one under the pointer.
    std::shared_ptr<View> start = keyboardFocus();
    // The pointer position is consulted only when nothing has Tab focus; const is cast away to
    // call hitTest.
    if (!start && m_pointer)
        start = const_cast<Window*>(this)->hitTest(*m_pointer, nullptr);
    for (auto v = start; v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v.get()); scroll && (scroll->scrollsVertically() || scroll->scrollsHorizontally()))
            return scroll;
    return nullptr;
}

bool Window::scrollWithKey(Key key)
{
    ScrollView* scroll = keyboardScrollView();
    if (!scroll)
        return false;
    // A page is the visible height less one step, but at least one step. Example: 300 points tall
    // gives 260; 60 tall gives max(40, 20) = 40.
    const double page = std::max(kKeyScrollStep, scroll->bounds().height() - kKeyScrollStep);
    // Larger than the content's whole height, so Home and End cover the full distance from any
    // position.
    const double far = scroll->contentSize().height + scroll->bounds().height();
    Point delta;
    switch (key) {
    case Key::Up:
        delta.y = -kKeyScrollStep;
        break;
    case Key::Down:
        delta.y = kKeyScrollStep;
        break;
    case Key::Left:
        delta.x = -kKeyScrollStep;
        break;
    case Key::Right:
        delta.x = kKeyScrollStep;
        break;
    case Key::PageUp:
        delta.y = -page;
        break;
    case Key::PageDown:
        delta.y = page;
        break;
    case Key::Home:
        delta.y = -far;
        break;
    case Key::End:
        delta.y = far;
        break;
    default:
        return false;
    }
    // Returns what scrollBy reports, so an arrow on a list that cannot move is left unhandled.
    return scroll->scrollBy(delta);
}

// Wheel and pointer -------------------------------------------------------------------

void Window::pointerMoved(Point location)
{
    // Remembered for keyboardScrollView when nothing has Tab focus.
    m_pointer = location;
    const auto keep = shared_from_this();
    updateHover(hitTest(location, nullptr), location);
}

void Window::pointerLeft()
{
    m_pointer.reset();
    const auto keep = shared_from_this();
    updateHover(nullptr, std::nullopt);
}

void Window::updateHover(const std::shared_ptr<View>& hit, std::optional<Point> location)
{
    // Only views that are PointerResponders enter the chain, innermost first.
    std::vector<std::shared_ptr<View>> chain;
    for (auto v = hit; v; v = v->superview())
        if (dynamic_cast<PointerResponder*>(v.get()))
            chain.push_back(v);
    std::vector<std::shared_ptr<View>> before;
    // The previous set is taken out, and views already freed are dropped.
    for (const auto& weak : std::exchange(m_hovered, {}))
        if (auto v = weak.lock())
            before.push_back(std::move(v));
    for (const auto& v : chain)
        m_hovered.push_back(v);
    // Exits go out before entries, and views that stay under the pointer get neither, only a move.
    for (const auto& v : before)
        if (std::find(chain.begin(), chain.end(), v) == chain.end())
            dynamic_cast<PointerResponder*>(v.get())->pointerExited();
    for (const auto& v : chain) {
        auto* responder = dynamic_cast<PointerResponder*>(v.get());
        if (std::find(before.begin(), before.end(), v) == before.end())
            responder->pointerEntered();
        // pointerLeft passes no location, so exits happen without a final move.
        if (location)
            responder->pointerMoved(*location);
    }
}

bool Window::scrollWheel(Point location, double dx, double dy)
{
    m_pointer = location;
    const auto keep = shared_from_this();
    auto hit = hitTest(location, nullptr);
    // The innermost scroll view that can still move that way takes the scroll; at its
    // end the next one out does (a horizontal shelf inside a vertical list).
    for (auto v = hit; v; v = v->superview()) {
        // At each level a PointerResponder may take the wheel first; a scroll view then takes it
        // only if it can actually move, otherwise the walk continues outward.
        if (auto* responder = dynamic_cast<PointerResponder*>(v.get()); responder && responder->wheelScrolled(dx, dy))
            return true;
        auto* scroll = dynamic_cast<ScrollView*>(v.get());
        if (scroll && scroll->scrollBy({ dx, dy }))
            return true;
    }
    return false;
}

void Window::deleteBackward()
{
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->deleteBackward();
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->deleteBackward();
}

void Window::pressReturn()
{
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->returnKey();
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->insertText("\n");
}

// Touches ----------------------------------------------------------------------------

void Window::deliverToView(ActiveTouch& active, Touch::Phase phase)
{
    // Nothing goes to a touch without a view or to one whose view was already cancelled.
    if (!active.view || active.viewCancelled)
        return;
    // Set when any recognizer of this touch has recognized and cancels touches in its view.
    bool claimed = false;
    for (const auto& recognizer : active.recognizers)
        if (recognizer->hasRecognized() && recognizer->cancelsTouchesInView())
            claimed = true;
    active.touch.phase = phase;
    // Began is always delivered; on any later phase a claim turns it into one touchesCancelled,
    // and viewCancelled stops every later delivery to the view.
    if (claimed && phase != Touch::Phase::Began) {
        active.viewCancelled = true;
        active.touch.phase = Touch::Phase::Cancelled;
        active.view->touchesCancelled(active.touch);
        return;
    }
    switch (phase) {
    case Touch::Phase::Began:
        active.view->touchesBegan(active.touch);
        break;
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary:
        active.view->touchesMoved(active.touch);
        break;
    case Touch::Phase::Ended:
        active.view->touchesEnded(active.touch);
        break;
    case Touch::Phase::Cancelled:
        active.view->touchesCancelled(active.touch);
        break;
    }
}

void Window::sendTouch(Touch::Phase phase, Point location, int finger)
{
    const auto keep = shared_from_this();
    const auto now = RunLoop::main().now();
    if (phase == Touch::Phase::Began) {
        // A new Began on a finger replaces any record left on it; if nothing is hit, no record is
        // made and later phases of that finger are ignored.
        m_touches.erase(finger);
        auto hit = hitTest(location, nullptr);
        if (!hit)
            return;
        ActiveTouch active;
        active.view = hit;
        active.touch.phase = phase;
        active.touch.locationInWindow = active.touch.previousLocationInWindow = active.touch.startLocationInWindow = location;
        active.touch.timestamp = active.touch.startTimestamp = now;
        // Compared against the last ended touch. Example: a tap ended 300 ms ago at (100,100) and
        // this one begins at (110,110); 14.1 points and 300 ms are within 25 and 350, so tapCount
        // becomes one more than the last.
        const bool repeat = now - m_lastTapTime <= kMultiTapInterval && std::hypot(location.x - m_lastTapLocation.x, location.y - m_lastTapLocation.y) <= kMultiTapDistance;
        active.touch.tapCount = repeat ? m_lastTapCount + 1 : 1;
        active.touch.view = hit;
        // The recognizers of the touched view and its ancestors see the touch first.
        // A control keeps its own touches from recognizers above it, as taps on buttons
        // inside a view with a tap recognizer should still press the button. Enclosing
        // scroll views' pans still watch, so a drag that starts on a control scrolls its
        // list (and cancels the control's touch) once it passes the pan's slop.
        const bool hitControl = dynamic_cast<Control*>(hit.get()) != nullptr;
        for (View* view = hit.get(); view; view = view->superview().get()) {
            auto* scroll = dynamic_cast<ScrollView*>(view);
            for (const auto& recognizer : view->gestureRecognizers()) {
                if (!recognizer->enabled())
                    continue;
                const bool scrollPan = scroll && recognizer == scroll->panGestureRecognizer();
                // On a control, ancestors' recognizers are skipped except an enclosing scroll
                // view's pan; on other views every enabled recognizer up the chain is collected,
                // innermost first.
                if (hitControl && view != hit.get() && !scrollPan)
                    continue;
                active.recognizers.push_back(recognizer);
            }
        }
        // Stored before recognizers hear of the touch, so their actions can already find or remove
        // the record.
        auto& stored = m_touches[finger] = std::move(active);
        for (const auto& recognizer : stored.recognizers)
            recognizer->beginTouch(stored.touch);
        deliverToView(stored, Touch::Phase::Began);
        return;
    }
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    ActiveTouch& active = it->second;
    active.touch.previousLocationInWindow = active.touch.locationInWindow;
    active.touch.locationInWindow = location;
    active.touch.timestamp = now;
    active.touch.phase = phase;
    // Copies: a recognizer's action may end this touch and free its record.
    const Touch touch = active.touch;
    const auto recognizers = active.recognizers;
    for (const auto& recognizer : recognizers) {
        // Once ended that way, the others have been told it was cancelled.
        if (m_touches.find(finger) == m_touches.end())
            return;
        // Stationary reaches no recognizer; only the view hears it, as a move.
        if (phase == Touch::Phase::Moved)
            recognizer->touchMoved(touch);
        else if (phase == Touch::Phase::Ended)
            recognizer->touchEnded(touch);
        else if (phase == Touch::Phase::Cancelled)
            recognizer->touchCancelled(touch);
    }
    // A recognizer's action may have ended this touch (a view removed from the window).
    it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    deliverToView(it->second, phase);
    // Only an Ended touch whose record survived sets the last tap the next Began compares against;
    // a cancelled touch never counts toward a double tap.
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
        it = m_touches.find(finger);
        if (it != m_touches.end()) {
            if (phase == Touch::Phase::Ended) {
                m_lastTapTime = now;
                m_lastTapLocation = location;
                m_lastTapCount = it->second.touch.tapCount;
            }
            m_touches.erase(it);
        }
    }
}

void Window::forgetTouchesInside(const View* view)
{
    for (auto it = m_touches.begin(); it != m_touches.end();) {
        // The record is moved out and erased before recognizers are told, so their callbacks find
        // the touch already gone; the view itself gets no touchesCancelled.
        if (it->second.view && it->second.view->isDescendantOfView(view)) {
            auto active = std::move(it->second);
            it = m_touches.erase(it);
            active.touch.phase = Touch::Phase::Cancelled;
            for (const auto& recognizer : active.recognizers)
                recognizer->touchCancelled(active.touch);
        } else {
            ++it;
        }
    }
}

// Dialogs ----------------------------------------------------------------------------

void Window::dialogsDidChange()
{
    // All overlays are rebuilt from scratch and only the presenter's top dialog gets one, so at
    // most one overlay exists at a time.
    for (const auto& overlay : m_dialogOverlays)
        overlay->removeFromSuperview();
    m_dialogOverlays.clear();
    auto dialog = AlertPresenter::shared().topDialog();
    if (!dialog)
        return;
    auto overlay = dialog->makeOverlay(bounds());
    overlay->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_dialogOverlays.push_back(overlay);
    // addSubview puts it above everything, and addContentView later inserts presented screens
    // below it.
    addSubview(overlay);
    // The static cast rests on the Alert kind meaning the dialog is an AlertView; its first text
    // field, if it has one, starts editing.
    if (dialog->kind() == Dialog::Kind::Alert)
        if (auto field = std::static_pointer_cast<AlertView>(dialog)->textFieldAtIndex(0))
            field->becomeFirstResponder();
}

void Window::describeAccessibility(AccessibilityDescription& d) const
{
    // Reports a frame role, showing while not hidden.
    d.role = AccessibilityRole::Frame;
    d.set(AccessibilityStateShowing, !isHidden());
}

} // namespace platform::ui
