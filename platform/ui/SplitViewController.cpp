/*
 * Manages a split view controller's children and lays them out as a fixed-width master column, a
 * divider and a detail area. setViewControllers works out which children leave and which arrive by
 * comparing the old and new lists, and it sends each group its appearance transitions only while
 * this controller is visible. loadView creates the divider and adds the children's views.
 * viewWillLayoutSubviews asks masterShown, which consults the delegate, to size the columns on
 * every layout.
 */
#include "platform/ui/SplitViewController.h"

#include <algorithm>

namespace platform::ui {

void SplitViewController::setViewControllers(std::vector<Pointer> controllers)
{
    // Held through the changes; empty while this controller is not yet owned.
    const auto keep = weak_from_this().lock();
    // Read once before any change, so begin and end transitions are paired under the same
    // condition.
    const bool visible = isVisible();
    for (const auto& old : m_viewControllers) {
        // A controller that appears in both lists stays attached and gets no transitions.
        if (std::find(controllers.begin(), controllers.end(), old) != controllers.end())
            continue;
        if (visible)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        old->removeFromParentViewController();
        if (visible)
            old->endAppearanceTransition();
    }
    // The old list is kept so that the newly arrived controllers can be told apart below.
    const auto previous = std::exchange(m_viewControllers, std::move(controllers));
    for (const auto& controller : m_viewControllers) {
        if (std::find(previous.begin(), previous.end(), controller) != previous.end())
            continue;
        addChildViewController(controller);
        // Appearing children get their begin call here and their end call only after their views
        // are installed and relaid out.
        if (isViewLoaded() && visible)
            controller->beginAppearanceTransition(true, false);
    }
    if (isViewLoaded()) {
        // Adds only views that are not already subviews, so children kept from the old list are
        // not added twice.
        installChildViews();
        view()->setNeedsLayout();
        if (visible)
            for (const auto& controller : m_viewControllers)
                if (std::find(previous.begin(), previous.end(), controller) == previous.end())
                    controller->endAppearanceTransition();
    }
}

void SplitViewController::loadView()
{
    ViewController::loadView();
    m_divider = std::make_shared<View>();
    m_divider->setBackgroundColor(Color::white(0.2));
    view()->addSubview(m_divider);
    installChildViews();
}

void SplitViewController::installChildViews()
{
    for (const auto& controller : m_viewControllers) {
        auto child = controller->view();
        if (child->superview().get() != view().get())
            view()->addSubview(child);
    }
}

bool SplitViewController::masterShown()
{
    // With no children nothing is shown; without a delegate the master is always shown.
    if (m_viewControllers.empty())
        return false;
    auto delegate = m_delegate.lock();
    return !delegate || !delegate->shouldHideViewController(*this, *m_viewControllers.front(), interfaceOrientation());
}

void SplitViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    const Rect bounds = view()->bounds();
    // The master column appears only with a detail beside it; a single child fills the whole
    // bounds.
    const bool master = masterShown() && m_viewControllers.size() > 1;
    // Example: bounds 1024 wide give master 0..320, divider 320..321, and detail from 321 with
    // width 703.
    const double masterWidth = master ? std::min(kMasterWidth, bounds.width()) : 0;
    if (!m_viewControllers.empty()) {
        auto first = m_viewControllers.front()->view();
        // The master is hidden only when the delegate hides it while a detail exists.
        first->setHidden(!master && m_viewControllers.size() > 1);
        first->setFrame(m_viewControllers.size() > 1 ? Rect { 0, 0, masterWidth, bounds.height() } : bounds);
    }
    m_divider->setHidden(!master);
    m_divider->setFrame({ masterWidth, 0, master ? kDividerWidth : 0, bounds.height() });
    if (m_viewControllers.size() > 1) {
        const double x = master ? masterWidth + kDividerWidth : 0;
        // Only the second child is placed; any later children get no frame here.
        m_viewControllers[1]->view()->setFrame({ x, 0, std::max(0.0, bounds.width() - x), bounds.height() });
    }
}

unsigned SplitViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskAll;
}

} // namespace platform::ui
