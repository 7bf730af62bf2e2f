/*
 * Keeps a stack of child view controllers, the bar's items and the on-screen view in step.
 * pushViewController, popViewControllerAnimated, popToViewController and setViewControllers first
 * change m_stack and, once the bar exists, its items; then they call transition. transition puts
 * the new top view under the bar, runs appearance callbacks while visible, and may slide the two
 * views. Its finish step removes the old view, detaches controllers no longer in the stack and
 * tells the delegate. The bar and toolbar are made only in loadView, and m_transitioning stops
 * layout from moving the sliding view.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace platform::ui {

namespace {
// Seconds a push or pop slide takes.
constexpr double kPushDuration = 0.35;
} // namespace

NavigationController::NavigationController(const Pointer& rootViewController)
{
    // The root becomes a child on first use, when this controller is shared.
    if (rootViewController)
        m_stack.push_back(rootViewController);
}

// A controller that is already a child is not added again, so calling this repeatedly for one
// controller is harmless.
void NavigationController::adopt(const Pointer& controller)
{
    if (controller->parentViewController().get() != this)
        addChildViewController(controller);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    // Called for its effect of loading the view, which creates the bar.
    view();
    return m_navigationBar;
}

std::shared_ptr<Toolbar> NavigationController::toolbar()
{
    view();
    return m_toolbar;
}

void NavigationController::loadView()
{
    // Every controller already in the stack is adopted and mirrored into the bar here, since the
    // constructor only recorded the root.
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color::black());
    m_navigationBar = std::make_shared<NavigationBar>(Rect { 0, 0, root->bounds().width(), NavigationBar::kHeight });
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_navigationBar->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->popViewControllerAnimated(true);
    });
    m_toolbar = std::make_shared<Toolbar>(Rect { 0, root->bounds().height() - Toolbar::kHeight, root->bounds().width(), Toolbar::kHeight });
    // The toolbar starts hidden, because m_toolbarHidden defaults to true.
    m_toolbar->setHidden(m_toolbarHidden);
    root->addSubview(m_navigationBar);
    root->addSubview(m_toolbar);
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& controller : m_stack) {
        adopt(controller);
        items.push_back(controller->navigationItem());
    }
    m_navigationBar->setItems(items);
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        // The top view goes in at index 0, so the bar and toolbar stay drawn above it.
        root->insertSubviewAtIndex(topView, 0);
        m_toolbar->setItems(top->toolbarItems());
    }
}

Rect NavigationController::contentFrame()
{
    const Rect b = view()->bounds();
    // For bounds 320×480 with the bar shown and the toolbar hidden, this gives {0, 44, 320, 436}.
    // The height never goes below 0.
    const double top = m_navigationBarHidden ? 0 : NavigationBar::kHeight;
    const double bottom = m_toolbarHidden ? 0 : Toolbar::kHeight;
    return { 0, top, b.width(), std::max(0.0, b.height() - top - bottom) };
}

void NavigationController::viewWillLayoutSubviews()
{
    const Rect b = view()->bounds();
    m_navigationBar->setFrame({ 0, 0, b.width(), NavigationBar::kHeight });
    m_navigationBar->setHidden(m_navigationBarHidden);
    m_toolbar->setFrame({ 0, b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight });
    m_toolbar->setHidden(m_toolbarHidden);
    // During a slide the top view is left alone, so a layout pass does not snap it back to
    // contentFrame mid-animation.
    if (!m_transitioning)
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // The animated flag is ignored; the change shows in the next viewWillLayoutSubviews.
    m_navigationBarHidden = hidden;
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void NavigationController::setToolbarHidden(bool hidden, bool)
{
    m_toolbarHidden = hidden;
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void NavigationController::toolbarItemsDidChange()
{
    if (isViewLoaded())
        if (auto top = topViewController())
            m_toolbar->setItems(top->toolbarItems());
}

// This follows only one level of presentation, from the top screen.
ViewController::Pointer NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

void NavigationController::transition(const Pointer& from, const Pointer& to, bool animated, bool forward, std::vector<Pointer> removed)
{
    // The strong reference keeps this controller alive until the call returns.
    const auto keep = shared_from_this();
    // With no view yet, only the controllers being removed are detached. No views move and the
    // delegate is not told.
    if (!isViewLoaded()) {
        for (const auto& controller : removed)
            controller->removeFromParentViewController();
        return;
    }
    auto root = view();
    const bool visible = isVisible();
    if (auto delegate = m_delegate.lock(); delegate && to)
        delegate->willShowViewController(*this, to, animated);
    const Rect content = contentFrame();
    // The new view is inserted below the bar so the bar stays on top. When the top is unchanged,
    // nothing is inserted.
    if (to && to != from) {
        auto toView = to->view();
        toView->setFrame(content);
        root->insertSubviewBelowSubview(toView, m_navigationBar.get());
        m_toolbar->setItems(to->toolbarItems());
    }
    if (visible && from != to) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
    // The old view is removed only if it has not become the top again, and a removed controller is
    // detached only if it is not back in the stack. Both can happen when the stack changes during
    // a slide.
    auto finish = [weak, from, to, visible, animated, removed](bool) {
        auto self = weak.lock();
        if (from && from != to && from->isViewLoaded() && (!self || self->topViewController() != from))
            from->view()->removeFromSuperview();
        if (visible && from != to) {
            if (from)
                from->endAppearanceTransition();
            if (to)
                to->endAppearanceTransition();
        }
        for (const auto& controller : removed)
            if (!self || std::find(self->m_stack.begin(), self->m_stack.end(), controller) == self->m_stack.end())
                controller->removeFromParentViewController();
        if (!self)
            return;
        self->m_transitioning = false;
        self->view()->setNeedsLayout();
        if (auto delegate = self->m_delegate.lock(); delegate && to)
            delegate->didShowViewController(*self, to, animated);
    };
    // Sliding needs all of these: animated, visible, two different controllers and animations
    // enabled. Otherwise finish runs at once.
    if (animated && visible && from && to && from != to && View::areAnimationsEnabled()) {
        m_transitioning = true;
        auto toView = to->view();
        auto fromView = from->view();
        const double width = content.width();
        // A push starts the new view one width to the right and moves the old one a third of a
        // width to the left. With width 320, the old view ends at about -106.7. A pop starts the
        // new view at -width/3 and slides the old view, raised above it, off to the right.
        View::performWithoutAnimation([&] { toView->setFrame(content.offsetBy(forward ? width : -width / 3, 0)); });
        if (!forward)
            root->insertSubviewAboveSubview(fromView, toView.get());
        View::animateWithDuration(kPushDuration, [&] {
            toView->setFrame(content);
            fromView->setFrame(content.offsetBy(forward ? -width / 3 : width, 0));
        }, std::move(finish));
    } else {
        finish(true);
    }
}

void NavigationController::pushViewController(const Pointer& controller, bool animated)
{
    // A null controller, or one already in the stack, is ignored.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    // The existing controllers are adopted too, since the root is only made a child on first use.
    for (const auto& c : m_stack)
        adopt(c);
    const Pointer from = topViewController();
    adopt(controller);
    m_stack.push_back(controller);
    // Before the view loads there is no bar; loadView builds its items from the stack later.
    if (m_navigationBar)
        m_navigationBar->pushNavigationItem(controller->navigationItem(), animated);
    transition(from, controller, animated, true, {});
}

ViewController::Pointer NavigationController::popViewControllerAnimated(bool animated)
{
    // The root is never popped, and nullptr is returned then.
    if (m_stack.size() < 2)
        return nullptr;
    Pointer popped = m_stack.back();
    m_stack.pop_back();
    if (m_navigationBar)
        m_navigationBar->popNavigationItem(animated);
    transition(popped, topViewController(), animated, false, { popped });
    return popped;
}

std::vector<ViewController::Pointer> NavigationController::popToViewController(const Pointer& target, bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), target);
    // Popping to the controller that is already on top, or to one not in the stack, returns
    // nothing and changes nothing. For example, stack A, B, C, D popped to B returns C, D and
    // moves from D to B.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    std::vector<Pointer> popped(it + 1, m_stack.end());
    const Pointer from = topViewController();
    m_stack.erase(it + 1, m_stack.end());
    if (m_navigationBar) {
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (const auto& c : m_stack)
            items.push_back(c->navigationItem());
        m_navigationBar->setItems(items, animated);
    }
    transition(from, topViewController(), animated, false, popped);
    return popped;
}

std::vector<ViewController::Pointer> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

void NavigationController::setViewControllers(std::vector<Pointer> controllers, bool animated)
{
    const Pointer from = topViewController();
    std::vector<Pointer> removed;
    // Controllers not in the new list are detached once the transition finishes. A replaced stack
    // always slides as a push.
    for (const auto& old : m_stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            removed.push_back(old);
    m_stack = std::move(controllers);
    for (const auto& c : m_stack)
        adopt(c);
    if (m_navigationBar) {
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (const auto& c : m_stack)
            items.push_back(c->navigationItem());
        m_navigationBar->setItems(items, animated);
    }
    transition(from, topViewController(), animated, true, removed);
}

} // namespace platform::ui
