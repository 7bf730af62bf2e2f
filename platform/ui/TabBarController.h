#pragma once

#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace platform::ui {

// Screens side by side behind a tab bar; one is shown at a time. Owns its screens.
// Layout happens in viewWillLayoutSubviews, which subclasses may extend.
class TabBarController : public ViewController {
public:
    TabBarController() = default;

    const std::vector<Pointer>& viewControllers() const { return m_controllers; }
    void setViewControllers(std::vector<Pointer>, bool animated = false);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int);
    Pointer selectedViewController() const;
    void setSelectedViewController(const Pointer&);
    std::shared_ptr<TabBar> tabBar();

    std::weak_ptr<TabBarControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // A tap on a tab: asks the delegate, selects, tells the delegate. Tapping the
    // selected tab of a navigation controller goes back to its first screen.
    void tabTapped(int index);

    void loadView() override;
    void viewWillLayoutSubviews() override;

protected:
    std::vector<Pointer> childViewControllersForAppearance() const override;

private:
    void show(int index);

    std::vector<Pointer> m_controllers;
    int m_selectedIndex { -1 };
    std::shared_ptr<TabBar> m_tabBar;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

} // namespace platform::ui
