#pragma once

#include "platform/ui/NavigationController.h"

namespace kinora {

// The navigation controller used everywhere, with the application's bar style.
class YCNavigationController : public platform::ui::NavigationController {
public:
    using NavigationController::NavigationController;

    static void customizeNavigationBar(platform::ui::NavigationBar&);

    void viewDidLoad() override;
    // Any orientation on a tablet, portrait on a phone.
    unsigned supportedInterfaceOrientations() const override;
};

} // namespace kinora
