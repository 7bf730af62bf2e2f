#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace platform::ui {

// A stack of screens under a navigation bar: push slides a screen in from the right,
// pop (or the bar's back button) slides it out. Only the top screen's view is in the
// hierarchy. The stack owns its screens.
class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(const Pointer& rootViewController);

    const std::vector<Pointer>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<Pointer>, bool animated = false);
    void pushViewController(const Pointer&, bool animated);
    // Returns the popped screen; nothing when only the root is left.
    Pointer popViewControllerAnimated(bool animated);
    std::vector<Pointer> popToRootViewControllerAnimated(bool animated);
    std::vector<Pointer> popToViewController(const Pointer&, bool animated);
    Pointer topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // What is on screen: what the top screen presents, else the top screen.
    Pointer visibleViewController() const;

    std::shared_ptr<NavigationBar> navigationBar();
    bool navigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<Toolbar> toolbar();
    bool toolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);
    void toolbarItemsDidChange();

    std::weak_ptr<NavigationControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // The area a screen's view fills: under the bar, above the toolbar.
    Rect contentFrame();

private:
    void transition(const Pointer& from, const Pointer& to, bool animated, bool forward, std::vector<Pointer> removed);
    void adopt(const Pointer&);

    std::vector<Pointer> m_stack;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<Toolbar> m_toolbar;
    bool m_navigationBarHidden { false };
    bool m_toolbarHidden { true };
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    bool m_transitioning { false };
};

} // namespace platform::ui
