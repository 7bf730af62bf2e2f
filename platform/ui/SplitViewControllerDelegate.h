#pragma once

#include "platform/ui/Screen.h"

namespace platform::ui {

class SplitViewController;
class ViewController;

// What a split view controller asks its delegate. Every callback is optional.
class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;
    // Whether the first (master) screen gives its place to the second one in this
    // orientation; by default it never does.
    virtual bool shouldHideViewController(SplitViewController&, ViewController& /*master*/, InterfaceOrientation) { return false; }
};

} // namespace platform::ui
