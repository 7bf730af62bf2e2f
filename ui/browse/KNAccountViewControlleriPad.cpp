/*
 * Builds the tablet account screen. The base class's account table becomes a left panel. The area
 * to its right holds either a login indicator with its own sign-in button or, while signed in, an
 * inner tab controller with five lists made by KNAccountLists. sync picks one on each call:
 * initInnerTabs builds the tabs and removeInnerTabs tears them down. selectList and
 * selectedTabDidChange keep the table's selected row, the shown tab and the navigation bar's list
 * buttons in step. At a sign-out the last shown list is held in m_expiredListCheck, so a
 * session-expired message can replace the login text one run-loop turn later.
 */
#include "ui/browse/KNAccountViewControlleriPad.h"

#include "core/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "service/YCYoutubeService.h"
#include "ui/browse/KNAccountLists.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZPlainTabBarController.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

KNAccountViewControlleriPad::~KNAccountViewControlleriPad() = default;

void KNAccountViewControlleriPad::loadView()
{
    // The base view is built first; every view made here gets its frame only later, in
    // layoutPanels.
    KNAccountViewController::loadView();
    m_loginIndicator = std::make_shared<View>();
    m_loginIndicator->setAccessibilityIdentifier("AccountLoginIndicator");
    m_loginIndicator->setBackgroundColor(YCPalette::backgroundColor());
    container()->addSubview(m_loginIndicator);
    m_loginIndicatorLabel = std::make_shared<Label>();
    m_loginIndicatorLabel->setAccessibilityIdentifier("AccountLoginIndicatorText");
    // Zero lines with word wrap lets the text take as many lines as its 80-point-high frame fits,
    // which matters once an expired-session message is put before the login text.
    m_loginIndicatorLabel->setNumberOfLines(0);
    m_loginIndicatorLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_loginIndicatorLabel->setTextAlignment(TextAlignment::Center);
    m_loginIndicatorLabel->setTextColor(YCPalette::darkTextColor());
    m_loginIndicatorLabel->setBackgroundColor(Color::clear());
    m_loginIndicatorLabel->setFont(Font::systemFontOfSize(17));
    m_loginIndicator->addSubview(m_loginIndicatorLabel);
    // The button has no title of its own; its text is the centred m_loginButtonLabel laid over its
    // bounds, which sync sets to sign in or sign out.
    m_loginButton = std::make_shared<Button>(Rect {}, ButtonType::RoundedRect);
    m_loginButton->setAccessibilityIdentifier("AccountLoginButton");
    m_loginIndicator->addSubview(m_loginButton);
    m_loginButtonLabel = std::make_shared<Label>();
    m_loginButtonLabel->setTextAlignment(TextAlignment::Center);
    m_loginButtonLabel->setTextColor(YCPalette::darkTextColor());
    m_loginButtonLabel->setBackgroundColor(Color::clear());
    m_loginButtonLabel->setFont(Font::boldSystemFontOfSize(16));
    // With interaction off, touches on the label go to the button under it, so its touch-up action
    // still fires.
    m_loginButtonLabel->setUserInteractionEnabled(false);
    m_loginButton->addSubview(m_loginButtonLabel);
}

void KNAccountViewControlleriPad::viewDidLoad()
{
    m_loginIndicatorLabel->setText(localized("Login_Required_Profile_iPad"));
    // A black shadow with zero offset and radius 3 runs round the table, and clipping is turned
    // off so the shadow spills over the right-hand area and marks the panel's edge.
    tableView()->layer().setShadowColor(Color::black());
    tableView()->layer().setShadowOpacity(1);
    tableView()->layer().setShadowOffset({ 0, 0 });
    tableView()->layer().setShadowRadius(3);
    tableView()->setClipsToBounds(false);
    // The action holds only a weak pointer, so the button does not keep the screen alive; a tap
    // after the screen is gone does nothing.
    std::weak_ptr<KNAccountViewControlleriPad> weak = std::static_pointer_cast<KNAccountViewControlleriPad>(shared_from_this());
    m_loginButton->addAction([weak](Control&) {
        if (auto screen = weak.lock())
            screen->didTapOnSignButton();
    },
        ControlEventTouchUpInside);
    // Subscriptions is chosen only when signed in, and selectList does nothing unless the inner
    // tabs already exist at this point.
    KNAccountViewController::viewDidLoad();
    if (isSignedIn())
        selectList(KNAccountLists::Subscriptions);
}

void KNAccountViewControlleriPad::placeSignButton()
{
    // The right side belongs to the shown list's Edit and Add buttons.
    navigationItem()->setLeftBarButtonItem(signButton());
}

unsigned KNAccountViewControlleriPad::supportedInterfaceOrientations() const
{
    // Every orientation is allowed; layoutPanels picks the panel width from the view's width at
    // each layout.
    return InterfaceOrientationMaskAll;
}

bool KNAccountViewControlleriPad::isLoadingContent() const
{
    // Loading is reported if the base reports it or if the shown inner list does; with no inner
    // tabs (signed out) only the base counts.
    if (KNAccountViewController::isLoadingContent())
        return true;
    if (!m_innerTabController)
        return false;
    auto shown = m_innerTabController->selectedViewController();
    // A YCBaseListViewController is asked through loading() before the general YCContentLoading
    // check, so it is never asked both ways.
    if (auto list = std::dynamic_pointer_cast<YCBaseListViewController>(shown))
        return list->loading();
    if (auto loading = std::dynamic_pointer_cast<YCContentLoading>(shown))
        return loading->isLoadingContent();
    return false;
}

void KNAccountViewControlleriPad::viewDidLayoutSubviews()
{
    KNAccountViewController::viewDidLayoutSubviews();
    layoutPanels();
}

void KNAccountViewControlleriPad::layoutPanels()
{
    auto area = container();
    if (!area)
        return;
    const Rect b = area->bounds();
    // The width is 260 when the view is exactly 1024 wide and 295 otherwise, but never wider than
    // the container. For example, a 1024-wide container gives a 260 panel and a right area at x
    // 260 of width 764; a 768-wide one gives 295 and 473.
    const double panel = std::min(b.width(), view()->bounds().width() == 1024 ? kPanelWidthLandscape : kPanelWidth);
    tableView()->setFrame({ 0, 0, panel, b.height() });
    const Rect right { panel, 0, std::max(0.0, b.width() - panel), b.height() };
    m_loginIndicator->setFrame(right);
    // Frames are relative to the indicator: the label, inset 40 on each side, ends at the vertical
    // middle, and the 160×44 button starts 10 below it. For a 764×700 area that gives a label at
    // (40, 270, 684, 80) and a button at (302, 360).
    m_loginIndicatorLabel->setFrame({ 40, right.height() / 2 - 80, std::max(0.0, right.width() - 80), 80 });
    m_loginButton->setFrame({ right.width() / 2 - 80, right.height() / 2 + 10, 160, 44 });
    m_loginButtonLabel->setFrame(m_loginButton->bounds());
    // The tabs take the same rect as the indicator, which sync hides while signed in.
    if (m_innerTabController)
        m_innerTabController->view()->setFrame(right);
}

void KNAccountViewControlleriPad::sync()
{
    KNAccountViewController::sync();
    // Before loadView has run there are no panels to switch, so only the base sync takes effect.
    if (!m_loginIndicator)
        return;
    const bool signedIn = isSignedIn();
    // Safe to call on every sync: initInnerTabs returns if the tabs exist, and removeInnerTabs
    // only clears fields when they are gone.
    if (signedIn)
        initInnerTabs();
    else
        removeInnerTabs();
    m_loginIndicator->setHidden(signedIn);
    m_loginButtonLabel->setText(localized(signedIn ? "Sign_out" : "Sign_in"));
}

void KNAccountViewControlleriPad::onSignedInOut()
{
    // Read before the base handler runs, so it shows whether lists existed when the sign-in state
    // changed.
    const bool hadLists = m_innerTabController != nullptr;
    KNAccountViewController::onSignedInOut();
    if (isSignedIn()) {
        selectList(KNAccountLists::Subscriptions);
        return;
    }
    if (auto selected = tableView()->indexPathForSelectedRow())
        tableView()->deselectRowAtIndexPath(*selected, false);
    // Without lists, no list load can have met the expired session, so there is nothing to check.
    if (!hadLists)
        return;
    // A list whose load found the session expired signed the user out before it heard of
    // it; once it has, its message takes the place of the login text, so the user learns
    // why.
    std::weak_ptr<KNAccountViewControlleriPad> weak = std::static_pointer_cast<KNAccountViewControlleriPad>(shared_from_this());
    platform::RunLoop::main().post([weak] {
        auto screen = weak.lock();
        // The check gives up if the screen is gone, the user signed back in, or the held list was
        // already dropped (videoAddedToUserPlaylist drops it).
        if (!screen || isSignedIn() || !screen->m_expiredListCheck)
            return;
        // Moved out, so the held list is checked once and released whatever the result.
        auto list = std::move(screen->m_expiredListCheck);
        // Only an info text containing kSessionExpiredErrorDomain counts; any other text leaves
        // the login text as it is.
        if (!list->infoLabel() || list->infoLabel()->text().find(kSessionExpiredErrorDomain) == std::string::npos)
            return;
        // For an info text "X" the indicator reads "X", a line break, then the usual login text.
        std::string text = list->infoLabel()->text();
        text += '\n';
        text += localized("Login_Required_Profile_iPad");
        screen->m_loginIndicatorLabel->setText(text);
    });
}

void KNAccountViewControlleriPad::initInnerTabs()
{
    // sync calls this on every sync while signed in; the guard builds the tabs once per sign-in.
    if (m_innerTabController)
        return;
    auto self = shared_from_this();
    // Puts back the plain login text, dropping any expired-session message from an earlier
    // sign-out, so the next sign-out starts clean.
    m_loginIndicatorLabel->setText(localized("Login_Required_Profile_iPad"));
    m_innerTabController = std::make_shared<YZPlainTabBarController>();
    // This screen is the delegate, so selectedTabDidChange runs on each tab switch.
    m_innerTabController->setDelegate(std::static_pointer_cast<KNAccountViewControlleriPad>(self));
    addChildViewController(m_innerTabController);
    // Inserted below the table, so the table and its shadow draw over the lists' edge.
    container()->insertSubviewBelowSubview(m_innerTabController->view(), tableView().get());
    m_innerTabController->didMoveToParentViewController(self);
    // Made while on screen (a sign-in, a rebuild): the lists appear now, and load.
    if (isVisible()) {
        m_innerTabController->beginAppearanceTransition(true, false);
        m_innerTabController->endAppearanceTransition();
    }

    // selectList uses a KNAccountLists row as the tab index, so the lists must be added in the
    // order of those row values.
    m_subscriptionListViewController = KNAccountLists::makeList(KNAccountLists::Subscriptions, self);
    m_favorateListViewController = KNAccountLists::makeList(KNAccountLists::Favorites, self);
    m_watchLaterListViewController = KNAccountLists::makeList(KNAccountLists::WatchLater, self);
    m_playlistListViewController = KNAccountLists::makeList(KNAccountLists::Playlists, self);
    m_uploadsVideoListViewController = KNAccountLists::makeList(KNAccountLists::Uploads, self);
    m_innerTabController->addViewControllers({ m_subscriptionListViewController, m_favorateListViewController, m_watchLaterListViewController,
        m_playlistListViewController, m_uploadsVideoListViewController });
    selectList(KNAccountLists::Subscriptions);
    // Gives the new tab view its frame now rather than waiting for the next layout pass.
    layoutPanels();
}

void KNAccountViewControlleriPad::removeInnerTabs()
{
    if (m_innerTabController) {
        // The shown list is kept a moment: its load may be the one that found the session
        // expired.
        m_expiredListCheck = std::dynamic_pointer_cast<YCBaseListViewController>(m_innerTabController->selectedViewController());
        // Disappearance runs only when both are visible, so it matches an appearance that actually
        // took place.
        if (isVisible() && m_innerTabController->isVisible()) {
            m_innerTabController->beginAppearanceTransition(false, false);
            m_innerTabController->endAppearanceTransition();
        }
        m_innerTabController->willMoveToParentViewController(nullptr);
        m_innerTabController->view()->removeFromSuperview();
        m_innerTabController->removeFromParentViewController();
        m_innerTabController.reset();
    }
    // The list pointers are cleared even when there were no tabs, so they never outlive them.
    m_subscriptionListViewController.reset();
    m_favorateListViewController.reset();
    m_watchLaterListViewController.reset();
    m_playlistListViewController.reset();
    m_uploadsVideoListViewController.reset();
    // Takes the last list's Edit and Add buttons off the right side; the sign button stays on the
    // left.
    navigationItem()->setRightBarButtonItems({});
    if (auto selected = tableView()->indexPathForSelectedRow())
        tableView()->deselectRowAtIndexPath(*selected, false);
}

void KNAccountViewControlleriPad::didSelectListAtRow(int row)
{
    // On a tablet a list row switches the inner tab instead of pushing a screen.
    selectList(row);
}

void KNAccountViewControlleriPad::selectList(int row)
{
    // Signed out (no tabs) or a row outside 0 to Count−1 does nothing.
    if (!m_innerTabController || row < 0 || row >= KNAccountLists::Count)
        return;
    // The row is selected in code as well, so the table and the tab agree when the choice does not
    // come from a tap.
    tableView()->selectRowAtIndexPath(IndexPath::indexPathForRow(row, ListsSection), false, TableViewScrollPosition::None);
    navigationItem()->setTitle(localized(KNAccountLists::titleKey(row)));
    // When the index is already the selected one, the delegate method is called directly so the
    // title and bar buttons are still rebuilt.
    if (m_innerTabController->selectedIndex() != row)
        m_innerTabController->setSelectedIndex(row);
    else
        selectedTabDidChange(*m_innerTabController);
}

void KNAccountViewControlleriPad::selectedTabDidChange(YZPlainTabBarController& tabs)
{
    // Cleared first, so a tab that is not a list, or a list without an Edit button, leaves the
    // right side empty.
    navigationItem()->setRightBarButtonItems({});
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(tabs.selectedViewController());
    if (!list)
        return;
    // Both buttons appear only for an editable, addable list that has both; otherwise only an
    // existing Edit button appears.
    if (list->editable() && list->addable() && list->editButton() && list->addButton())
        navigationItem()->setRightBarButtonItems({ list->editButton(), list->addButton() });
    else if (list->editButton())
        navigationItem()->setRightBarButtonItem(list->editButton());
}

void KNAccountViewControlleriPad::videoAddedToUserPlaylist()
{
    removeInnerTabs();
    // removeInnerTabs has just held the shown list; dropping it stops a posted expired-session
    // check from using a list that was only rebuilt.
    m_expiredListCheck.reset();
    if (isSignedIn())
        initInnerTabs();
}

} // namespace kinora
