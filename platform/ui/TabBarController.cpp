/*
 * Shows one child screen at a time above a tab bar built from the children's tab bar items. Before
 * the view loads, m_selectedIndex only records a pending choice; loadView builds the bar and then
 * shows that choice. show() swaps the child view under the bar and, only while this controller is
 * visible, brackets the swap with appearance transitions on both children. Taps reach tabTapped
 * through the bar's selection handler, then go to the delegate and then to setSelectedIndex.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace platform::ui {

// Calling view() forces loadView to run, so the bar exists before it is returned.
std::shared_ptr<TabBar> TabBarController::tabBar()
{
    view();
    return m_tabBar;
}

void TabBarController::loadView()
{
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color::black());
    // The bar sits at the bottom of the root view. A 320 by 480 root puts it at y 431.
    m_tabBar = std::make_shared<TabBar>(Rect { 0, root->bounds().height() - TabBar::kHeight, root->bounds().width(), TabBar::kHeight });
    // A weak capture, because the controller owns the bar and the bar owns this handler.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_tabBar->setSelectionHandler([weak](int index) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
            self->tabTapped(index);
    });
    root->addSubview(m_tabBar);
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const auto& c : m_controllers)
        items.push_back(c->tabBarItem());
    m_tabBar->setItems(items);
    const int selected = m_selectedIndex;
    // Resetting to -1 stops show() from returning early for an index that was only pending and
    // never shown.
    m_selectedIndex = -1;
    if (selected >= 0)
        show(selected);
}

// The animated flag is not used.
void TabBarController::setViewControllers(std::vector<Pointer> controllers, bool)
{
    const Pointer previous = selectedViewController();
    // Each controller dropped from the list is detached. Only the one that was showing has its
    // view removed, and it gets appearance transitions only if this controller is visible.
    for (const auto& old : m_controllers)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            if (old == previous && isVisible())
                old->beginAppearanceTransition(false, false);
            if (old->isViewLoaded() && old == previous)
                old->view()->removeFromSuperview();
            if (old == previous && isVisible())
                old->endAppearanceTransition();
            old->removeFromParentViewController();
        }
    m_controllers = std::move(controllers);
    // Every controller in the new list goes through addChildViewController, including ones that
    // were already children.
    for (const auto& c : m_controllers)
        addChildViewController(c);
    if (m_tabBar) {
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (const auto& c : m_controllers)
            items.push_back(c->tabBarItem());
        m_tabBar->setItems(items);
    }
    // Keep the selected screen when it stays; otherwise the first tab.
    auto it = std::find(m_controllers.begin(), m_controllers.end(), previous);
    // If the old selection is at index 2 of the new list, index is 2. If it is absent, index is 0.
    // If the list is empty, index is -1.
    const int index = it != m_controllers.end() ? static_cast<int>(it - m_controllers.begin()) : (m_controllers.empty() ? -1 : 0);
    // Clearing the index makes show() run in full even when index equals the old value, so the
    // view is reinserted and resized.
    m_selectedIndex = -1;
    if (index >= 0) {
        if (isViewLoaded())
            show(index);
        else
            m_selectedIndex = index;
    }
}

ViewController::Pointer TabBarController::selectedViewController() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_controllers.size()))
        return nullptr;
    return m_controllers[static_cast<std::size_t>(m_selectedIndex)];
}

void TabBarController::setSelectedIndex(int index)
{
    // Out-of-range indices are ignored and leave the selection unchanged.
    if (index < 0 || index >= static_cast<int>(m_controllers.size()))
        return;
    // Before the view exists, the index is only recorded; loadView shows it.
    if (!isViewLoaded()) {
        m_selectedIndex = index;
        return;
    }
    show(index);
}

void TabBarController::setSelectedViewController(const Pointer& controller)
{
    auto it = std::find(m_controllers.begin(), m_controllers.end(), controller);
    if (it != m_controllers.end())
        setSelectedIndex(static_cast<int>(it - m_controllers.begin()));
}

void TabBarController::show(int index)
{
    if (index == m_selectedIndex)
        return;
    // Holds a strong reference while child callbacks run, in case they release this controller.
    const auto keep = shared_from_this();
    const Pointer from = selectedViewController();
    const Pointer to = m_controllers[static_cast<std::size_t>(index)];
    // Both transitions begin before the view swap and end after it, and only when this controller
    // is on screen.
    const bool visible = isVisible();
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    m_selectedIndex = index;
    auto root = view();
    auto toView = to->view();
    const Rect b = root->bounds();
    // The child fills the area above the bar, or the whole height when the bar is hidden.
    toView->setFrame({ 0, 0, b.width(), b.height() - (m_tabBar->isHidden() ? 0 : TabBar::kHeight) });
    // Inserted below the bar so the bar stays on top.
    root->insertSubviewBelowSubview(toView, m_tabBar.get());
    m_tabBar->setSelectedIndex(index);
    root->setNeedsLayout();
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::tabTapped(int index)
{
    if (index < 0 || index >= static_cast<int>(m_controllers.size()))
        return;
    // Keeps this controller alive through the delegate callbacks.
    const auto keep = shared_from_this();
    const Pointer target = m_controllers[static_cast<std::size_t>(index)];
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->shouldSelectViewController(*this, target))
        return;
    // Tapping the tab that is already selected does not call setSelectedIndex. The delegate is
    // still told of the selection in both cases.
    if (index == m_selectedIndex) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(target))
            navigation->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (delegate)
        delegate->didSelectViewController(*this, target);
}

void TabBarController::viewWillLayoutSubviews()
{
    const Rect b = view()->bounds();
    // The bar's frame is always placed at the bottom, even when hidden. The child then covers that
    // area as well.
    const double barHeight = m_tabBar->isHidden() ? 0 : TabBar::kHeight;
    m_tabBar->setFrame({ 0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight });
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setFrame({ 0, 0, b.width(), b.height() - barHeight });
}

std::vector<ViewController::Pointer> TabBarController::childViewControllersForAppearance() const
{
    // Appearance calls are forwarded only to the selected child.
    if (auto selected = selectedViewController())
        return { selected };
    return {};
}

} // namespace platform::ui
