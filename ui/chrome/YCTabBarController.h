#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kinora {

class YCMoreViewController;

// The main tab bar: keeps at most a device's number of tabs and moves the rest into the
// "More" tab's list, hosts the offline player above everything, can move its bar out of
// sight, and asks for a review on every tenth tab change until the question is
// answered. It is its own tab bar delegate and the delegate of the review alert. The
// tabs are set before its view loads; loading arranges them. Main thread only.
class YCTabBarController : public platform::ui::TabBarController,
                           public platform::ui::TabBarControllerDelegate,
                           public platform::ui::AlertViewDelegate {
public:
    static constexpr int kReviewAlertTag = 20000001;
    static constexpr int kReviewPromptInterval = 10;
    static constexpr int kMaxTabCountPhone = 4;

    YCTabBarController();

    // The screen of the "More" tab (made when the view loads) and its navigation screen.
    std::shared_ptr<YCMoreViewController> moreViewController() const { return m_moreViewController; }
    Pointer moreNavigationController() const { return m_moreNavigationController; }
    // The most tabs a tablet shows, counting "More".
    int maxTabCountiPad() const { return m_maxTabCountiPad; }
    void setMaxTabCountiPad(int count) { m_maxTabCountiPad = count; }
    // How many tabs stay in the bar before "More" on this device.
    int tabLimit() const;

    bool tabBarHidden() const { return m_tabBarHidden; }
    void hideTabBar();
    void showTabBar();
    // Appends or removes a tab, keeping the others in order.
    void addViewController(const Pointer&);
    void removeViewController(const Pointer&);

    // The offline player held by the tab bar, from presentPlayer to dismissPlayer.
    // Presenting another pauses the one held before when it plays (YCPlayback).
    Pointer playerViewController() const { return m_playerViewController; }
    Pointer playerPlaceHolderViewController() const { return m_playerPlaceHolderViewController; }
    void presentPlayer(const Pointer& player);
    void dismissPlayer(const Pointer& player);
    void hidePlayerInBackground(const Pointer& player);
    void resumePlayerInForeground(bool animated);

    // Hooks for the product.
    virtual void goToAccount() {}
    virtual void willReorganizeMoreViewController() {}
    virtual void didReorganizeMoreViewController() {}

    // Titles the tabs and the "More" pages again in the interface language (after a
    // change of language).
    void retitleTabs();

    // The stored answer to the review question.
    bool hasReviewed() const;
    int tabChangeCount() const { return m_tabChangeCount; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

    bool shouldSelectViewController(platform::ui::TabBarController&, const Pointer&) override;
    void didSelectViewController(platform::ui::TabBarController&, const Pointer&) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

private:
    void arrangeTabs();
    void countTabChange();
    void setMoreBadge(std::optional<std::string>);

    std::shared_ptr<YCMoreViewController> m_moreViewController;
    Pointer m_moreNavigationController;
    int m_maxTabCountiPad { 8 };
    bool m_tabBarHidden { false };
    Pointer m_playerViewController;
    Pointer m_playerPlaceHolderViewController;
    int m_tabChangeCount { 0 };
    // The tab items and the localization keys of their titles.
    std::vector<std::pair<std::weak_ptr<platform::ui::TabBarItem>, std::string>> m_titleKeys;
    platform::ObserverToken m_localeObserver;
};

} // namespace kinora
