#pragma once

#include "platform/ui/ViewController.h"
#include "ui/chrome/YZPlainTabBarControllerDelegate.h"

#include <memory>
#include <vector>

namespace kinora {

// A container without a bar that shows one of several child screens, sized to its
// bounds (the inner tabs of the detail, channel and tablet account screens).
class YZPlainTabBarController : public platform::ui::ViewController {
public:
    std::weak_ptr<YZPlainTabBarControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<YZPlainTabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<Pointer>& viewControllers() const { return m_viewControllers; }
    // -1 until a child is shown.
    int selectedIndex() const { return m_selectedIndex; }

    // Only when no children are set yet and the list is not empty: keeps the list,
    // adopts each as a child and shows the first.
    void addViewControllers(const std::vector<Pointer>&);
    // Shows the child at the index. An index outside the list is refused (logged).
    void setSelectedIndex(int index);
    Pointer selectedViewController() const;

    void viewDidLayoutSubviews() override;

protected:
    std::vector<Pointer> childViewControllersForAppearance() const override;

private:
    std::vector<Pointer> m_viewControllers;
    int m_selectedIndex { -1 };
    std::weak_ptr<YZPlainTabBarControllerDelegate> m_delegate;
};

} // namespace kinora
