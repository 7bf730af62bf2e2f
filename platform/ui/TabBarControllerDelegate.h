#pragma once

#include <memory>

namespace platform::ui {

class TabBarController;
class ViewController;

// What a tab bar controller asks and tells its delegate when a person taps a tab.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) { return true; }
    virtual void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) {}
};

} // namespace platform::ui
