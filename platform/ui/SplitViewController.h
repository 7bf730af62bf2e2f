#pragma once

#include "platform/ui/SplitViewControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace platform::ui {

// Two screens side by side, as a tablet shows a list and the item open from it: the
// first (master) in a column of fixed width on the left, a one-point divider, and the
// second (detail) in the rest. The delegate may hide the master in an orientation; the
// detail then fills the view. Both children follow this controller's appearance. Main
// thread only; the controller owns its children.
class SplitViewController : public ViewController {
public:
    static constexpr double kMasterWidth = 320;
    static constexpr double kDividerWidth = 1;

    const std::vector<Pointer>& viewControllers() const { return m_viewControllers; }
    // The master and the detail, in that order; replaces both.
    void setViewControllers(std::vector<Pointer>);
    std::weak_ptr<SplitViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<SplitViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Whether the master shows in the current orientation.
    bool masterShown();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    void installChildViews();

    std::vector<Pointer> m_viewControllers;
    std::weak_ptr<SplitViewControllerDelegate> m_delegate;
    std::shared_ptr<View> m_divider;
};

} // namespace platform::ui
