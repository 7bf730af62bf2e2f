#pragma once

namespace kinora {

class YZPlainTabBarController;

// Told when a plain tab container shows another child. Optional.
class YZPlainTabBarControllerDelegate {
public:
    virtual ~YZPlainTabBarControllerDelegate() = default;
    virtual void selectedTabDidChange(YZPlainTabBarController&) {}
};

} // namespace kinora
