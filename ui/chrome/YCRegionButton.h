#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace kinora {

// The flag button of the browse screens: shows the flag of the chosen region (the
// "US" flag when none) and opens the region picker as a form sheet over its screen.
// Create with create(); it follows region changes while it exists.
class YCRegionButton : public platform::ui::Button {
public:
    static std::shared_ptr<YCRegionButton> create(platform::ui::Rect frame, std::weak_ptr<platform::ui::ViewController> host);

    YCRegionButton(platform::ui::Rect frame, std::weak_ptr<platform::ui::ViewController> host);

    // The name of the flag image shown: the region's code or "US".
    std::string flagName() const;
    void updateFlag();
    void didTap();

private:
    void start();

    std::weak_ptr<platform::ui::ViewController> m_host;
    platform::ObserverToken m_regionObserver;
};

} // namespace kinora
