#pragma once

#include <memory>

namespace platform::ui {

class NavigationController;
class ViewController;

// What a navigation controller tells its delegate around showing a screen. Optional.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool /*animated*/) {}
    virtual void didShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool /*animated*/) {}
};

} // namespace platform::ui
