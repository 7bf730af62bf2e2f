#pragma once

#include "ui/chrome/YCTabBarController.h"
#include "ui/chrome/YZShareService.h"

#include <string>

namespace kinora {

// The product's main tab bar: without the offline features the library tabs go before
// the tabs are arranged, and the account tab is the second.
class KNTabBarController : public YCTabBarController {
public:
    static constexpr int kAccountTabIndex = 1;

    // Whether a tab's (top) screen is one of the offline library's.
    static bool isOfflineScreen(const std::string& storyboardIdentifier);

    // Shows the tab whose first screen is that scene, in the bar or on the "More" page;
    // false when no tab has it (an offline tab without the offline features).
    bool showTabWithScreenIdentifier(const std::string& identifier);

    void goToAccount() override;
    void willReorganizeMoreViewController() override;
    void viewDidLoad() override;

    // Shares for the detail screen and the more-apps page, presenting from the tab bar;
    // made when the view loads.
    const std::shared_ptr<YZShareService>& shareService() const { return m_shareService; }

private:
    std::shared_ptr<YZShareService> m_shareService;
};

} // namespace kinora
