#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/browse/KNAccountViewController.h"
#include "ui/chrome/YZPlainTabBarControllerDelegate.h"

#include <memory>

namespace kinora {

class YCBaseListViewController;
class YZPlainTabBarController;

// The account tab on a tablet: the account table is a panel on the left and the five
// lists are tabs to its right while a user is signed in; signed out, a login indicator
// with a sign-in button covers that area.
class KNAccountViewControlleriPad : public KNAccountViewController, public YZPlainTabBarControllerDelegate {
public:
    static constexpr double kPanelWidthLandscape = 260;
    static constexpr double kPanelWidth = 295;

    KNAccountViewControlleriPad() = default;
    ~KNAccountViewControlleriPad() override;

    std::shared_ptr<platform::ui::Label> loginIndicatorLabel() const { return m_loginIndicatorLabel; }
    std::shared_ptr<platform::ui::Label> loginButtonLabel() const { return m_loginButtonLabel; }
    std::shared_ptr<platform::ui::Button> loginButton() const { return m_loginButton; }
    std::shared_ptr<platform::ui::View> loginIndicator() const { return m_loginIndicator; }
    std::shared_ptr<YZPlainTabBarController> innerTabController() const { return m_innerTabController; }
    std::shared_ptr<platform::ui::ViewController> subscriptionListViewController() const { return m_subscriptionListViewController; }
    std::shared_ptr<platform::ui::ViewController> favorateListViewController() const { return m_favorateListViewController; }
    std::shared_ptr<platform::ui::ViewController> watchLaterListViewController() const { return m_watchLaterListViewController; }
    std::shared_ptr<platform::ui::ViewController> playlistListViewController() const { return m_playlistListViewController; }
    std::shared_ptr<platform::ui::ViewController> uploadsVideoListViewController() const { return m_uploadsVideoListViewController; }

    void initInnerTabs();
    void removeInnerTabs();
    void selectedTabDidChange(YZPlainTabBarController&) override;

    void sync() override;
    void onSignedInOut() override;
    // Every list is made anew, so each lists what was added.
    void videoAddedToUserPlaylist() override;

    bool isLoadingContent() const override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

protected:
    void didSelectListAtRow(int row) override;
    void placeSignButton() override;

private:
    void selectList(int row);
    void layoutPanels();

    std::shared_ptr<platform::ui::View> m_loginIndicator;
    std::shared_ptr<platform::ui::Label> m_loginIndicatorLabel;
    std::shared_ptr<platform::ui::Button> m_loginButton;
    std::shared_ptr<platform::ui::Label> m_loginButtonLabel;
    std::shared_ptr<YZPlainTabBarController> m_innerTabController;
    std::shared_ptr<platform::ui::ViewController> m_subscriptionListViewController;
    std::shared_ptr<platform::ui::ViewController> m_favorateListViewController;
    std::shared_ptr<platform::ui::ViewController> m_watchLaterListViewController;
    std::shared_ptr<platform::ui::ViewController> m_playlistListViewController;
    std::shared_ptr<platform::ui::ViewController> m_uploadsVideoListViewController;
    // The list shown when the lists went at a sign-out, until it has had its answer.
    std::shared_ptr<YCBaseListViewController> m_expiredListCheck;
};

} // namespace kinora
