/*
 * Declares the channel page controller, which is at once a view controller, the delegate that
 * receives YCYoutubeService feed results and a source the chrome can ask whether content is
 * loading. Callers give it the page's subject through setChannel or setUserId. The subscription
 * and profile entries have only getters, so the class fills them itself, as it does the service
 * and every view. The header views, the segmented bar and the three embedded lists sit beside an
 * inner tab controller that holds those lists. Notification registrations are kept as tokens in
 * the controller.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/gdata/Entry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "service/YCYoutubeService.h"
#include "service/YCYoutubeServiceDelegate.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// Only declared here: the members hold these types through shared_ptr, which needs no complete
// type in a header, so includers do not pull in the list and tab headers.
class YCBaseListViewController;
class YZPlainTabBarController;

// One user's channel: avatar, name and counts, a subscribe control in the navigation bar,
// and the channel's activity, uploads and playlists as tabs of embedded lists. Opened with
// a channel entry (a channel row) or only a user ID (a comment's or a video's author,
// whose profile is fetched first). Set one of them before the view loads.
class YCChannelDetaiViewController : public platform::ui::ViewController, public YCYoutubeServiceDelegate, public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "KNChannelDetaiViewController";
    static constexpr int kProfileTag = 100000;
    static constexpr double kHeaderHeight = 120;
    static constexpr double kTabBarHeight = 44;

    // The scene of the device's common storyboard.
    static std::shared_ptr<YCChannelDetaiViewController> init();
    YCChannelDetaiViewController();
    ~YCChannelDetaiViewController() override;

    using EntryPointer = std::shared_ptr<const platform::gdata::Entry>;
    const EntryPointer& channel() const { return m_channel; }
    void setChannel(EntryPointer channel) { m_channel = std::move(channel); }
    const std::string& userId() const { return m_userId; }
    void setUserId(std::string userId) { m_userId = std::move(userId); }
    const EntryPointer& subscription() const { return m_subscription; }
    const EntryPointer& userProfile() const { return m_userProfile; }
    // Read-only access: the header offers no setter for the service, the subscription or the
    // profile.
    const std::shared_ptr<YCYoutubeService>& service() const { return m_service; }

    // Each view getter returns a copy of the shared pointer, so a caller that keeps it shares
    // ownership of the view.
    std::shared_ptr<platform::ui::Label> nameLabel() const { return m_nameLabel; }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView; }
    std::shared_ptr<platform::ui::Label> uploadCountLabel() const { return m_uploadCountLabel; }
    std::shared_ptr<platform::ui::Label> viewCountLabel() const { return m_viewCountLabel; }
    std::shared_ptr<platform::ui::Label> subscribersLabel() const { return m_subscribersLabel; }
    std::shared_ptr<platform::ui::View> tabViewContainer() const { return m_tabViewContainer; }
    std::shared_ptr<platform::ui::SegmentedControl> innerTabBar() const { return m_innerTabBar; }
    std::shared_ptr<platform::ui::Button> subscribeButton() const { return m_subscribeButton; }
    std::shared_ptr<platform::ui::Label> subscribeButtonLabel() const { return m_subscribeButtonLabel; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> subscribeSpinner() const { return m_subscribeSpinner; }
    std::shared_ptr<YZPlainTabBarController> innerTabController() const { return m_innerTabController; }
    std::shared_ptr<YCBaseListViewController> uploadsVideoTableViewController() const { return m_uploadsVideoTableViewController; }
    std::shared_ptr<YCBaseListViewController> playlistTableViewController() const { return m_playlistTableViewController; }
    std::shared_ptr<YCBaseListViewController> activityTableViewController() const { return m_activityTableViewController; }

    // The product's switches, read when the view loads.
    bool channelShowsVideoOnly() const { return m_channelShowsVideoOnly; }
    bool loginDisabled() const { return m_loginDisabled; }
    // Overwrites both switches at once; because they are read when the view loads, call this
    // before loading for the values to take effect.
    void setSwitchesForTesting(bool channelShowsVideoOnly, bool loginDisabled)
    {
        m_channelShowsVideoOnly = channelShowsVideoOnly;
        m_loginDisabled = loginDisabled;
    }

    // The channel's user name: the channel entry's author, else the user ID.
    std::string username() const;

    void fetch();
    void initContents();
    void initInnerTabController();
    void onInnerTabBarViewChanged();
    void syncSubscriptionState();
    void indicateSubscriptionLoading(bool loading);
    void didTapOnSubscribeButton();
    void observeNotifications();
    void onSubscribeSuccess();
    void onSubscribeFailed(const std::string& error);
    void onUnsubscribeSuccess();
    void onUnsubscribeFailed(const std::string& error);
    void onSignInOut();

    // The YCYoutubeServiceDelegate callback this class overrides: the results of a feed load
    // arrive here, with an error when the load failed.
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;

    // Answers YCContentLoading's question of whether the page is still loading.
    bool isLoadingContent() const override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;
    // Always false, so the page declines automatic rotation whatever
    // supportedInterfaceOrientations reports.
    bool shouldAutorotate() const override { return false; }

private:
    std::shared_ptr<platform::ui::Label> makeLabel(double fontSize, bool bold);
    void showAlert(const std::string& titleKey, const std::string& message);

    // The page's subject as the caller gave it; when only m_userId is set, m_userProfile is where
    // the fetched profile is kept.
    EntryPointer m_channel;
    EntryPointer m_subscription;
    std::string m_userId;
    EntryPointer m_userProfile;
    std::shared_ptr<YCYoutubeService> m_service;
    bool m_channelShowsVideoOnly;
    bool m_loginDisabled;

    std::shared_ptr<platform::ui::View> m_header;
    std::shared_ptr<platform::ui::Label> m_nameLabel;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_uploadCountLabel;
    // Each count figure has a matching title label beside it; only the figures are exposed through
    // getters.
    std::shared_ptr<platform::ui::Label> m_uploadCounTitleLabel;
    std::shared_ptr<platform::ui::Label> m_viewCountLabel;
    std::shared_ptr<platform::ui::Label> m_viewCountTitleLabel;
    std::shared_ptr<platform::ui::Label> m_subscribersLabel;
    std::shared_ptr<platform::ui::Label> m_subscribersTitleLabel;
    std::shared_ptr<platform::ui::View> m_tabViewContainer;
    std::shared_ptr<platform::ui::SegmentedControl> m_innerTabBar;
    std::shared_ptr<platform::ui::View> m_innerTabBarContainer;
    std::shared_ptr<platform::ui::Button> m_subscribeButton;
    std::shared_ptr<platform::ui::Label> m_subscribeButtonLabel;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_subscribeSpinner;
    // Holds the three list controllers below as its tabs; m_innerTabBar is the segmented control
    // shown for switching between them.
    std::shared_ptr<YZPlainTabBarController> m_innerTabController;
    std::shared_ptr<YCBaseListViewController> m_uploadsVideoTableViewController;
    std::shared_ptr<YCBaseListViewController> m_playlistTableViewController;
    std::shared_ptr<YCBaseListViewController> m_activityTableViewController;
    // Tokens returned by NotificationCenter registrations, kept in the controller alongside the
    // views it owns.
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
