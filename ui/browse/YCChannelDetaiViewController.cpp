/*
 * Shows a channel page: a header with the avatar, name and three counts, a segmented switch and a
 * child tab controller with the activity, uploads and playlist lists. The header comes from the
 * given channel entry when there is one. Otherwise it comes from a user profile fetched by user
 * id, which arrives in serviceDidLoadFeed. When login is allowed, a subscribe button in the
 * navigation bar follows the shared subscription service. It is refreshed through
 * syncSubscriptionState on each subscription, sign-in and load notification. Views are built in
 * loadView and filled in viewDidLoad, which also starts the fetch, the observers and the inner
 * tabs.
 */
#include "ui/browse/YCChannelDetaiViewController.h"

#include "core/Localized.h"
#include "core/ProductSwitches.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"
#include "service/FeedAccountSession.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "service/YCSubscriptionService.h"
#include "service/YCYouTubeSessionService.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/chrome/YZPlainTabBarController.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;
using G = YCFeedStringGenerator;

std::shared_ptr<YCChannelDetaiViewController> YCChannelDetaiViewController::init()
{
    // A scene from the storyboard is preferred; if it is missing or of another class, a plainly
    // built page is returned instead.
    auto scene = std::dynamic_pointer_cast<YCChannelDetaiViewController>(KNScenes::instantiateScene(kStoryboardIdentifier));
    return scene ? scene : std::make_shared<YCChannelDetaiViewController>();
}

// Both product switches are read once here, so later changes to them do not affect a page that
// already exists.
YCChannelDetaiViewController::YCChannelDetaiViewController()
    : m_channelShowsVideoOnly(ProductSwitches::channelShowsVideoOnly)
    , m_loginDisabled(ProductSwitches::loginDisabled)
{
}

YCChannelDetaiViewController::~YCChannelDetaiViewController() = default;

std::string YCChannelDetaiViewController::username() const
{
    // A channel entry without an author gives an empty name, not the user id. The caller in
    // initInnerTabController falls back to the id in that case.
    if (m_channel)
        return G::authorOfChannel(*m_channel).value_or("");
    return m_userId;
}

std::shared_ptr<Label> YCChannelDetaiViewController::makeLabel(double fontSize, bool bold)
{
    auto label = std::make_shared<Label>();
    label->setFont(bold ? Font::boldSystemFontOfSize(fontSize) : Font::systemFontOfSize(fontSize));
    label->setTextColor(YCPalette::darkTextColor());
    label->setBackgroundColor(Color::clear());
    // The counts and their titles share a third of a phone's width each: a long number
    // or a long word shrinks rather than losing its end.
    label->setAdjustsFontSizeToFitWidth(fontSize <= 15);
    // The label is added to the header, so m_header must exist before this is called.
    m_header->addSubview(label);
    return label;
}

void YCChannelDetaiViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    view()->setClipsToBounds(true);

    m_header = std::make_shared<View>();
    m_header->setAccessibilityIdentifier("ChannelHeader");
    m_header->setBackgroundColor(YCPalette::whiteColor());
    view()->addSubview(m_header);
    // The avatar is 88 by 88 points at a 12-point inset. The labels start at x = 112, which is 12
    // + 88 + 12.
    m_imageView = std::make_shared<ImageView>(Rect { 12, 12, 88, 88 });
    m_imageView->setAccessibilityIdentifier("ChannelAvatar");
    m_imageView->setImage(YZAsyncImageLoadQueue::placeholderImage());
    m_header->addSubview(m_imageView);
    m_nameLabel = makeLabel(18, true);
    m_nameLabel->setAccessibilityIdentifier("ChannelName");
    m_uploadCountLabel = makeLabel(15, true);
    m_uploadCountLabel->setAccessibilityIdentifier("ChannelUploads");
    m_uploadCounTitleLabel = makeLabel(12, false);
    m_viewCountLabel = makeLabel(15, true);
    m_viewCountLabel->setAccessibilityIdentifier("ChannelViews");
    m_viewCountTitleLabel = makeLabel(12, false);
    m_subscribersLabel = makeLabel(15, true);
    m_subscribersLabel->setAccessibilityIdentifier("ChannelSubscribers");
    m_subscribersTitleLabel = makeLabel(12, false);

    m_innerTabBarContainer = std::make_shared<View>();
    m_innerTabBarContainer->setBackgroundColor(Color::white(0.22));
    view()->addSubview(m_innerTabBarContainer);
    // The segment order Activity, Uploads, Playlists must match the order of the lists added in
    // initInnerTabController, because the selected index is passed on unchanged.
    m_innerTabBar = std::make_shared<SegmentedControl>(std::vector<std::string> { "Activity", "Uploads", "Playlists" });
    m_innerTabBar->setAccessibilityIdentifier("ChannelTabs");
    m_innerTabBar->setSelectedSegmentIndex(0);
    m_innerTabBarContainer->addSubview(m_innerTabBar);

    m_tabViewContainer = std::make_shared<View>();
    m_tabViewContainer->setAccessibilityIdentifier("ChannelLists");
    view()->addSubview(m_tabViewContainer);
}

void YCChannelDetaiViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    std::weak_ptr<YCChannelDetaiViewController> weak = std::static_pointer_cast<YCChannelDetaiViewController>(shared_from_this());

    // The avatar shows through the default thumbnail's shape.
    m_imageView->layer().setMask(Image::imageNamed("account_thumbnail_defaul"), m_imageView->bounds());
    m_imageView->setClipsToBounds(true);

    // The segment titles set in loadView serve as keys and are replaced here by their localized
    // text.
    for (int segment = 0; segment < m_innerTabBar->numberOfSegments(); ++segment)
        m_innerTabBar->setTitle(localized(m_innerTabBar->titleForSegmentAtIndex(segment)), segment);
    m_innerTabBar->addAction([weak](Control&) {
        if (auto page = weak.lock())
            page->onInnerTabBarViewChanged();
    },
        ControlEventValueChanged);
    m_uploadCounTitleLabel->setText(localized("Number_Of_Videos"));
    m_viewCountTitleLabel->setText(localized("Video_Views"));
    m_subscribersTitleLabel->setText(localized("Number_of_Subscribers"));

    // With login disabled, no subscribe button, label or spinner is created. syncSubscriptionState
    // and indicateSubscriptionLoading check for the button before using them.
    if (!m_loginDisabled) {
        const double width = isPad() ? 100 : 71;
        m_subscribeButton = std::make_shared<Button>(Rect { 0, 0, width, 44 });
        m_subscribeButton->setAccessibilityIdentifier("SubscribeButton");
        m_subscribeButton->setBackgroundImage(Image::imageNamed("subscribe_bar_button"));
        m_subscribeButton->addAction([weak](Control&) {
            if (auto page = weak.lock())
                page->didTapOnSubscribeButton();
        },
            ControlEventTouchUpInside);
        m_subscribeButtonLabel = std::make_shared<Label>(Rect { 2, -2, width - 4, 44 });
        m_subscribeButtonLabel->setBackgroundColor(Color::clear());
        m_subscribeButtonLabel->setTextAlignment(TextAlignment::Center);
        m_subscribeButtonLabel->setAdjustsFontSizeToFitWidth(true);
        m_subscribeButtonLabel->setMinimumFontSize((isPad() ? 13 : 10) * 0.2);
        m_subscribeButtonLabel->setTextColor(YCPalette::lightTextColor());
        m_subscribeButtonLabel->setFont(Font("TimesNewRomanPSMT", isPad() ? 13 : 10));
        m_subscribeButtonLabel->setUserInteractionEnabled(false);
        m_subscribeButton->addSubview(m_subscribeButtonLabel);
        m_subscribeSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
        m_subscribeSpinner->setAccessibilityIdentifier("SubscribeSpinner");
        m_subscribeSpinner->setHidesWhenStopped(true);
    }

    // With a channel entry the header can be filled at once. Otherwise it stays empty until the
    // profile fetch returns.
    if (m_channel) {
        setTitle(G::titleOfChannel(*m_channel).value_or(""));
        initContents();
    } else {
        fetch();
    }
    // The observers are registered before the first sync, so the button state follows every later
    // subscription or session change.
    observeNotifications();
    syncSubscriptionState();
    // The inner tabs are built last so that username() can already read the channel entry.
    initInnerTabController();
}

void YCChannelDetaiViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    // In video-only mode, initInnerTabController adds only the uploads list. Here that list is
    // given the whole page and brought to the front.
    if (m_channelShowsVideoOnly) {
        // The uploads cover the whole page, header and switch included.
        m_header->setHidden(true);
        m_innerTabBarContainer->setHidden(true);
        m_tabViewContainer->setFrame(b);
        view()->bringSubviewToFront(m_tabViewContainer.get());
    } else {
        m_header->setFrame({ 0, 0, b.width(), kHeaderHeight });
        const double left = 112;
        // For example, at a width of 320 the text area is 320 - 112 - 12 = 196, so each of the
        // three columns is about 65.3 wide. Each label is 4 less than its column, about 61.3.
        const double textWidth = std::max(0.0, b.width() - left - 12);
        m_nameLabel->setFrame({ left, 12, textWidth, 26 });
        const double column = textWidth / 3;
        const std::shared_ptr<Label> values[] = { m_uploadCountLabel, m_viewCountLabel, m_subscribersLabel };
        const std::shared_ptr<Label> titles[] = { m_uploadCounTitleLabel, m_viewCountTitleLabel, m_subscribersTitleLabel };
        for (int i = 0; i < 3; ++i) {
            values[i]->setFrame({ left + i * column, 50, column - 4, 22 });
            titles[i]->setFrame({ left + i * column, 74, column - 4, 18 });
        }
        m_innerTabBarContainer->setFrame({ 0, kHeaderHeight, b.width(), kTabBarHeight });
        m_innerTabBar->setFrame({ 10, 7, std::max(0.0, b.width() - 20), 30 });
        // The lists fill whatever is left below the header and the switch; the height is clamped
        // at zero.
        m_tabViewContainer->setFrame({ 0, kHeaderHeight + kTabBarHeight, b.width(), std::max(0.0, b.height() - kHeaderHeight - kTabBarHeight) });
    }
    // The child view is kept at the container's bounds after every layout pass.
    if (m_innerTabController)
        m_innerTabController->view()->setFrame(m_tabViewContainer->bounds());
}

unsigned YCChannelDetaiViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

bool YCChannelDetaiViewController::isLoadingContent() const
{
    // The page counts as loading while the profile fetch runs or while the tab on display is
    // loading.
    if (m_service && m_service->loading())
        return true;
    if (!m_innerTabController)
        return false;
    auto shown = std::dynamic_pointer_cast<YCBaseListViewController>(m_innerTabController->selectedViewController());
    return shown && shown->loading();
}

void YCChannelDetaiViewController::fetch()
{
    // The service reports back to this page as its delegate; kProfileTag lets serviceDidLoadFeed
    // recognize this request.
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCYoutubeServiceDelegate>(std::static_pointer_cast<YCChannelDetaiViewController>(shared_from_this())));
    m_service->setResultType(YCYoutubeService::Object);
    m_service->setTag(kProfileTag);
    // A single profile object is requested with paging off.
    m_service->setPaging(false);
    m_service->loadWithQuery(platform::gdata::Query(FeedAddresses::userProfile(m_userId)));
}

void YCChannelDetaiViewController::serviceDidLoadFeed(YCYoutubeService& service, const FetchedObject& feed, const std::optional<platform::Error>& error)
{
    // Results with another tag and results with an error are ignored, and the header stays empty.
    if (service.tag() != kProfileTag || error)
        return;
    // Only a non-null single entry is accepted as the profile; any other result shape is dropped.
    const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&feed);
    if (!entry || !*entry)
        return;
    m_userProfile = *entry;
    initContents();
}

void YCChannelDetaiViewController::initContents()
{
    // A channel entry takes precedence, and the fetched profile is used only when there is no
    // channel.
    if (m_channel) {
        const auto title = G::titleOfChannel(*m_channel).value_or("");
        setTitle(title);
        m_nameLabel->setText(title);
        m_uploadCountLabel->setText(G::uploadCountOfChannel(*m_channel, false).value_or(""));
        m_subscribersLabel->setText(G::subscriberCountOfChannel(*m_channel));
        m_viewCountLabel->setText(G::viewCountOfChannel(*m_channel));
        YZAsyncImageLoadQueue::loadImageView(m_imageView, G::thumbnailUrlOfChannel(*m_channel), nullptr);
    } else if (m_userProfile) {
        const auto& title = m_userProfile->title();
        setTitle(title);
        m_nameLabel->setText(title);
        m_uploadCountLabel->setText(G::uploadCountOfUser(*m_userProfile));
        // The profile's subscriber and view totals are formatted with decimal grouping; the
        // uploads text comes from the string generator.
        m_subscribersLabel->setText(YCStringUtil::formatByDecimalStyle(m_userProfile->subscriberCount()));
        m_viewCountLabel->setText(YCStringUtil::formatByDecimalStyle(m_userProfile->totalUploadViews()));
        YZAsyncImageLoadQueue::loadImageView(m_imageView, G::thumbnailUrlOfChannel(*m_userProfile), nullptr);
    }
}

void YCChannelDetaiViewController::initInnerTabController()
{
    auto self = shared_from_this();
    m_innerTabController = std::make_shared<YZPlainTabBarController>();
    addChildViewController(m_innerTabController);
    m_innerTabController->view()->setFrame(m_tabViewContainer->bounds());
    m_tabViewContainer->addSubview(m_innerTabController->view());
    m_innerTabController->didMoveToParentViewController(self);

    // The activity, uploads and playlist feeds are all addressed by the channel author's name when
    // there is one, and by the user id otherwise.
    std::string user = username();
    if (user.empty())
        user = m_userId;
    m_activityTableViewController = YCBaseTableFactory::activityListViewControllerWithURL(FeedAddresses::activity(user));
    // The page itself is passed as the source. The playlist factory keeps it as picker delegate
    // only if it is one.
    m_uploadsVideoTableViewController = YCBaseTableFactory::videoListViewControllerWithURL(FeedAddresses::userFeed(user, "uploads"), false, self);
    m_playlistTableViewController = YCBaseTableFactory::playlistListViewControllerWithURL(FeedAddresses::userFeed(user, "playlists"), false, false, self);
    if (m_channelShowsVideoOnly)
        m_innerTabController->addViewControllers({ m_uploadsVideoTableViewController });
    else
        m_innerTabController->addViewControllers({ m_activityTableViewController, m_uploadsVideoTableViewController, m_playlistTableViewController });
}

void YCChannelDetaiViewController::onInnerTabBarViewChanged()
{
    // In video-only mode there is only one list, so switch changes are ignored.
    if (m_innerTabController && !m_channelShowsVideoOnly)
        m_innerTabController->setSelectedIndex(m_innerTabBar->selectedSegmentIndex());
}

void YCChannelDetaiViewController::syncSubscriptionState()
{
    if (m_loginDisabled || !m_subscribeButton)
        return;
    const auto subscriptions = YCSubscriptionService::sharedService();
    // When signed out, the label offers Subscribe and no subscription is kept.
    if (!FeedAccountSession::shared()->isSignedIn()) {
        m_subscribeSpinner->stopAnimating();
        m_subscription.reset();
        m_subscribeButtonLabel->setText(localized("Subscribe"));
    } else if (!subscriptions->loaded()) {
        indicateSubscriptionLoading(true);
        return;
    } else {
        m_subscribeSpinner->stopAnimating();
        m_subscription.reset();
        // The names are compared after ASCII lowercasing, so "FooBar" and "foobar" match; the
        // first matching entry becomes the subscription to undo.
        const std::string mine = platform::asciiLowercased(username());
        if (const auto& list = subscriptions->subscriptions()) {
            for (const auto& entry : *list) {
                if (entry && platform::asciiLowercased(entry->username()) == mine) {
                    m_subscription = entry;
                    break;
                }
            }
        }
        m_subscribeButtonLabel->setText(localized(m_subscription ? "Unsubscribe" : "Subscribe"));
    }
    m_subscribeButton->setHidden(false);
    // The button is put back as the right bar item, which replaces the spinner that
    // indicateSubscriptionLoading may have placed there.
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(m_subscribeButton));
}

void YCChannelDetaiViewController::indicateSubscriptionLoading(bool loading)
{
    if (!m_subscribeButton)
        return;
    if (loading) {
        m_subscribeSpinner->startAnimating();
        m_subscribeButton->setHidden(true);
        // The spinner takes the button's place in the navigation bar. The false branch shows the
        // button again but does not change the bar item; syncSubscriptionState does that.
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(m_subscribeSpinner));
    } else {
        m_subscribeSpinner->stopAnimating();
        m_subscribeButton->setHidden(false);
    }
}

void YCChannelDetaiViewController::didTapOnSubscribeButton()
{
    // A signed-out user gets an alert, and neither the service nor the spinner is involved.
    if (!FeedAccountSession::shared()->isSignedIn()) {
        showAlert("Login_Required", localized("Login_Required_Detail"));
        return;
    }
    const auto subscriptions = YCSubscriptionService::sharedService();
    // An existing match is removed; otherwise the channel is subscribed to by its author name.
    if (m_subscription)
        subscriptions->ubsubscribe(m_subscription);
    else
        subscriptions->subscribeChannelNamed(username());
    // The spinner stays until one of the success or failure notifications leads to
    // syncSubscriptionState.
    indicateSubscriptionLoading(true);
}

void YCChannelDetaiViewController::observeNotifications()
{
    // Each observer holds the page weakly, and its token is kept in m_observers.
    std::weak_ptr<YCChannelDetaiViewController> weak = std::static_pointer_cast<YCChannelDetaiViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    // The failure text shown to the user is the "error" value of the notification's userInfo.
    const auto errorText = [](const platform::Notification& n) { return platform::Value(n.userInfo)["error"].stringValue(); };
    m_observers.push_back(center.addObserver(YCSubscriptionAddSuccessNotification, [weak](const platform::Notification&) {
        if (auto page = weak.lock())
            page->onSubscribeSuccess();
    }));
    m_observers.push_back(center.addObserver(YCSubscriptionAddFailureNotification, [weak, errorText](const platform::Notification& n) {
        if (auto page = weak.lock())
            page->onSubscribeFailed(errorText(n));
    }));
    m_observers.push_back(center.addObserver(YCSubscriptionDeleteSuccessNotification, [weak](const platform::Notification&) {
        if (auto page = weak.lock())
            page->onUnsubscribeSuccess();
    }));
    m_observers.push_back(center.addObserver(YCSubscriptionDeleteFailureNotification, [weak, errorText](const platform::Notification& n) {
        if (auto page = weak.lock())
            page->onUnsubscribeFailed(errorText(n));
    }));
    // The list arriving after the page opened ends the spinner too.
    for (const char* name : { KNYoutubeSessionDidSignInNofitiation, KNYoutubeSessionDidSignOutNofitiation, YCSubscriptionLoadFinishedNotification })
        m_observers.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto page = weak.lock())
                page->onSignInOut();
        }));
}

void YCChannelDetaiViewController::onSubscribeSuccess()
{
    syncSubscriptionState();
}

void YCChannelDetaiViewController::onSubscribeFailed(const std::string& error)
{
    syncSubscriptionState();
    // The state is refreshed before the alert, so the button is back when the message appears. The
    // error text is shown as received.
    showAlert("Failed_Subscribe", error);
}

void YCChannelDetaiViewController::onUnsubscribeSuccess()
{
    syncSubscriptionState();
}

void YCChannelDetaiViewController::onUnsubscribeFailed(const std::string& error)
{
    syncSubscriptionState();
    showAlert("Failed_Unsubscribe", error);
}

void YCChannelDetaiViewController::onSignInOut()
{
    syncSubscriptionState();
}

void YCChannelDetaiViewController::showAlert(const std::string& titleKey, const std::string& message)
{
    // Only the title key is localized here. Callers pass a message that is already final, either
    // localized text or the raw error.
    auto alert = std::make_shared<AlertView>(localized(titleKey), message, std::weak_ptr<AlertViewDelegate>(), localized("OK"));
    alert->show();
}

} // namespace kinora
