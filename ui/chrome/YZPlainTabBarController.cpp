/*
 * Keeps one list of child controllers and shows one child's view at a time, sized to the
 * container's bounds. addViewControllers adopts the list once and selects index 0.
 * setSelectedIndex swaps the child views, wraps the swap in appearance transitions when the
 * container is on screen, and then tells the weak delegate. viewDidLayoutSubviews keeps the shown
 * child sized to the bounds, and childViewControllersForAppearance passes the container's
 * appearance calls only to that child.
 */
#include "ui/chrome/YZPlainTabBarController.h"

#include "platform/foundation/Log.h"

namespace kinora {

using namespace platform::ui;

void YZPlainTabBarController::addViewControllers(const std::vector<Pointer>& controllers)
{
    // A second call is ignored, so children are adopted once; an empty list leaves selectedIndex
    // at -1.
    if (!m_viewControllers.empty() || controllers.empty())
        return;
    m_viewControllers = controllers;
    for (const auto& controller : m_viewControllers)
        addChildViewController(controller);
    // m_selectedIndex starts at -1, so selecting 0 here is not skipped by the equality check in
    // setSelectedIndex.
    setSelectedIndex(0);
}

void YZPlainTabBarController::setSelectedIndex(int index)
{
    // Selecting the shown tab again does nothing, not even a delegate call.
    if (index == m_selectedIndex)
        return;
    if (index < 0 || index >= static_cast<int>(m_viewControllers.size())) {
        // The platform would raise here; refusing keeps the shown child in place.
        platform::logLine("YZPlainTabBarController: index " + std::to_string(index) + " is outside its " + std::to_string(m_viewControllers.size()) + " children");
        return;
    }
    // Needs this controller to be owned by a shared_ptr; it keeps the controller alive until the
    // method returns, whatever the children or the delegate do meanwhile.
    const auto keep = shared_from_this();
    const Pointer from = selectedViewController();
    const Pointer to = m_viewControllers[static_cast<std::size_t>(index)];
    // The begin calls come before the views move and the end calls after, so the old child gets
    // its disappear callbacks and the new one its appear callbacks around the swap.
    const bool visible = isVisible();
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    // An old child whose view never loaded was never added, and asking for its view would only
    // create it.
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    // Reading view() loads the new child's view if needed; viewDidLayoutSubviews keeps it sized
    // later.
    auto childView = to->view();
    childView->setFrame(view()->bounds());
    view()->addSubview(childView);
    // Set before the end transitions and the delegate call, so both see the new selection.
    m_selectedIndex = index;
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
    if (auto delegate = m_delegate.lock())
        delegate->selectedTabDidChange(*this);
}

ViewController::Pointer YZPlainTabBarController::selectedViewController() const
{
    // Covers -1 before any selection as well as an empty list.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_viewControllers.size()))
        return nullptr;
    return m_viewControllers[static_cast<std::size_t>(m_selectedIndex)];
}

void YZPlainTabBarController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // An unloaded child is skipped, so layout never forces its view to load.
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setFrame(view()->bounds());
}

std::vector<ViewController::Pointer> YZPlainTabBarController::childViewControllersForAppearance() const
{
    // The hidden children get their appearance calls only from setSelectedIndex.
    if (auto selected = selectedViewController())
        return { selected };
    return {};
}

} // namespace kinora
