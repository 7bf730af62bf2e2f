/*
 * Arranges the tabs when the view loads: each tab's title is taken as a localization key and
 * localized, the first tabLimit() tabs stay, the rest go into the More screen's list, and a More
 * tab is appended last. The recorded item and key pairs let a locale-change notification retitle
 * everything. The controller also holds one offline player that it presents, hides and resumes
 * over the tabs, lays its bar out so it can drop below the bottom edge, and counts tab changes for
 * the review alert.
 */
#include "ui/chrome/YCTabBarController.h"

#include "core/Localized.h"
#include "core/MovieFullscreen.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/YCApplication.h"
#include "core/YCLanguageTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "playback/YCPlayback.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCTabIcons.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

namespace {

} // namespace

YCTabBarController::YCTabBarController() = default;

int YCTabBarController::tabLimit() const
{
    // One slot of the tablet's count is left for More, so the default 8 keeps 7 tabs. A phone
    // keeps 4, which makes 5 with More.
    return isPad() ? m_maxTabCountiPad - 1 : kMaxTabCountPhone;
}

void YCTabBarController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    arrangeTabs();
    // The weak capture keeps the observer from holding the controller alive; a notification after
    // it is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_localeObserver = platform::NotificationCenter::defaultCenter().addObserver(YCAppDelegateLocaleChangedNotification, [weak](const platform::Notification&) {
        if (auto self = std::static_pointer_cast<YCTabBarController>(weak.lock()))
            self->retitleTabs();
    });
}

void YCTabBarController::retitleTabs()
{
    for (const auto& [weakItem, key] : m_titleKeys)
        if (auto item = weakItem.lock())
            item->setTitle(localized(key));
    if (m_moreViewController)
        m_moreViewController->reloadPages();
}

void YCTabBarController::arrangeTabs()
{
    // shared_from_this needs the controller to be owned by a shared_ptr by the time its view
    // loads.
    setDelegate(std::dynamic_pointer_cast<TabBarControllerDelegate>(shared_from_this()));
    willReorganizeMoreViewController();
    const int limit = tabLimit();

    // A More screen from the storyboard is preferred; when none of that type comes back, a plain
    // one is made.
    m_moreViewController = std::dynamic_pointer_cast<YCMoreViewController>(
        KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCMoreViewController::kStoryboardIdentifier));
    if (!m_moreViewController)
        m_moreViewController = std::make_shared<YCMoreViewController>();
    auto moreNavigation = std::make_shared<YCNavigationController>(m_moreViewController);
    moreNavigation->setTabBarItem(std::make_shared<TabBarItem>(localized("More"), YCTabIcons::imageNamed("more")));
    m_titleKeys.clear();
    m_titleKeys.emplace_back(moreNavigation->tabBarItem(), "More");
    m_moreNavigationController = moreNavigation;
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_moreViewController->setNowPlayingAction([weak] {
        if (auto self = std::static_pointer_cast<YCTabBarController>(weak.lock()))
            self->resumePlayerInForeground(true);
    });

    // Example on a phone with six tabs: tabs 1 to 4 are kept, 5 and 6 go to More's list, and the
    // bar ends with five tabs, More last.
    std::vector<Pointer> kept;
    std::vector<Pointer> overflow;
    for (const auto& tab : viewControllers()) {
        const auto item = tab->tabBarItem();
        // The titles the tabs are made with are localization keys.
        const std::string key = item->title();
        m_titleKeys.emplace_back(item, key);
        item->setTitle(localized(key));
        if (static_cast<int>(kept.size()) < limit) {
            kept.push_back(tab);
            continue;
        }
        // An overflowing navigation tab is unwrapped: its top page goes into the list with the
        // tab's icon and localized title, and the page's item is recorded under the same key so it
        // is retitled too.
        auto navigation = std::dynamic_pointer_cast<NavigationController>(tab);
        if (navigation && navigation->topViewController()) {
            const auto page = navigation->topViewController();
            page->tabBarItem()->setImage(item->image());
            page->tabBarItem()->setTitle(item->title());
            m_titleKeys.emplace_back(page->tabBarItem(), key);
            overflow.push_back(page);
        } else {
            overflow.push_back(tab);
        }
    }
    m_moreViewController->setViewControllers(std::move(overflow));
    kept.push_back(m_moreNavigationController);
    setViewControllers(std::move(kept));
    didReorganizeMoreViewController();
}

void YCTabBarController::hideTabBar()
{
    m_tabBarHidden = true;
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void YCTabBarController::showTabBar()
{
    m_tabBarHidden = false;
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void YCTabBarController::viewWillLayoutSubviews()
{
    // The bar keeps its height; hidden, it sits just below the bottom edge.
    const Rect b = view()->bounds();
    const auto bar = tabBar();
    // A bar that has not been laid out yet has no height, so the default TabBar::kHeight is used.
    const double h = bar->frame().height() > 0 ? bar->frame().height() : TabBar::kHeight;
    bar->setFrame({ 0, m_tabBarHidden ? b.height() : b.height() - h, b.width(), h });
    // Example: with bounds 800 high and a 49-high bar, the shown bar sits at 751 and every other
    // subview is stretched to end at 751; the hidden bar sits at 800 and the others reach 800.
    const double bottom = m_tabBarHidden ? b.height() : b.height() - h;
    for (const auto& subview : view()->subviews()) {
        if (subview == bar)
            continue;
        const Rect f = subview->frame();
        subview->setFrame({ f.x(), f.y(), f.width(), bottom - f.y() });
    }
}

unsigned YCTabBarController::supportedInterfaceOrientations() const
{
    if (isPad())
        return InterfaceOrientationMaskAll;
    // A phone turns only while the detail screen shows a video or plays it full screen.
    return MovieFullscreen::isOn() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

void YCTabBarController::addViewController(const Pointer& controller)
{
    // Neither add nor remove runs arrangeTabs again, so an added tab goes after the existing ones,
    // More included.
    auto tabs = viewControllers();
    tabs.push_back(controller);
    setViewControllers(std::move(tabs));
}

void YCTabBarController::removeViewController(const Pointer& controller)
{
    auto tabs = viewControllers();
    tabs.erase(std::remove(tabs.begin(), tabs.end(), controller), tabs.end());
    setViewControllers(std::move(tabs));
}

void YCTabBarController::setMoreBadge(std::optional<std::string> badge)
{
    if (m_moreNavigationController)
        m_moreNavigationController->tabBarItem()->setBadgeValue(std::move(badge));
}

void YCTabBarController::presentPlayer(const Pointer& player)
{
    if (!player)
        return;
    // Only a different held player is paused, and only when it is a YCPlayback; presenting the
    // same one again does not pause it.
    if (const auto held = std::dynamic_pointer_cast<YCPlayback>(m_playerViewController); held && m_playerViewController != player)
        held->pause();
    m_playerViewController = player;
    if (m_moreViewController)
        m_moreViewController->setNowPlayerButtonEnabled(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The badge "Now" goes on More once the presentation completes; the weak capture lets the
    // controller go away first.
    presentViewController(player, true, [weak] {
        if (auto self = std::static_pointer_cast<YCTabBarController>(weak.lock()))
            self->setMoreBadge("Now");
    });
}

void YCTabBarController::dismissPlayer(const Pointer& player)
{
    if (!player || player != m_playerViewController)
        return;
    if (m_moreViewController)
        m_moreViewController->setNowPlayerButtonEnabled(false);
    setMoreBadge(std::nullopt);
    // A player hidden in the background is no longer presented, so for it only the held state is
    // cleared.
    if (presentedViewController() == player)
        dismissViewControllerAnimated(true);
    m_playerViewController.reset();
}

void YCTabBarController::hidePlayerInBackground(const Pointer& player)
{
    // The held player stays set, so resumePlayerInForeground can present it again.
    if (player && player->presentingViewController())
        player->presentingViewController()->dismissViewControllerAnimated(true);
}

void YCTabBarController::resumePlayerInForeground(bool animated)
{
    // Nothing is presented when no player is held, the player is already shown somewhere, or the
    // tab bar already presents another screen.
    if (m_playerViewController && !m_playerViewController->presentingViewController() && !presentedViewController())
        presentViewController(m_playerViewController, animated);
}

bool YCTabBarController::shouldSelectViewController(TabBarController&, const Pointer& controller)
{
    // A second tap on "More" while its own page shows brings the held player back.
    if (controller == m_moreNavigationController && selectedViewController() == controller && m_playerViewController) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(controller);
        // Only at More's root page; with a page pushed on it, the tap goes through as usual.
        if (navigation && navigation->viewControllers().size() == 1) {
            resumePlayerInForeground(true);
            return false;
        }
    }
    return true;
}

void YCTabBarController::didSelectViewController(TabBarController&, const Pointer&)
{
    countTabChange();
}

void YCTabBarController::countTabChange()
{
    if (hasReviewed())
        return;
    ++m_tabChangeCount;
    // The alert shows on counts 10, 20, 30 and so on.
    if (m_tabChangeCount % kReviewPromptInterval != 0)
        return;
    auto alert = std::make_shared<AlertView>(localized("Rate_this_version"), localized("Review_Message"),
        std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), localized("Cancel"), std::vector<std::string> { localized("OK") });
    alert->setTag(kReviewAlertTag);
    alert->show();
}

void YCTabBarController::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    if (alert.tag() != kReviewAlertTag)
        return;
    // Any button, Cancel included, records the question as answered; button index 1 also opens the
    // review page.
    Preferences::setBool(true, keys::kHasReviewed);
    if (buttonIndex == 1)
        YCApplication::shared().openReviewURL();
}

bool YCTabBarController::hasReviewed() const
{
    return Preferences::boolForKey(keys::kHasReviewed);
}

} // namespace kinora
