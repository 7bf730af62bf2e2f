/*
 * The account tab's screen, with a profile section holding one KNAccountProfileCell and a lists
 * section whose rows come from KNAccountLists. Sign-in state and profile are read from the shared
 * session service on every query, never cached here. viewDidLoad wires the table, the refresh
 * control, the sign button and the notification observers. The session notifications all lead to
 * onSignedInOut, which retitles the button, reloads the table and ends any refresh. List rows
 * respond only while signed in.
 */
#include "ui/browse/KNAccountViewController.h"

#include "core/Localized.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "service/YCYouTubeSessionService.h"
#include "ui/browse/KNAccountLists.h"
#include "ui/browse/KNAccountProfileCell.h"
#include "ui/browse/KNAccountViewControlleriPad.h"
#include "ui/browse/KNAccountViewControlleriPhone.h"
#include "ui/chrome/KNScenes.h"

namespace kinora {

using namespace platform::ui;

std::shared_ptr<KNAccountViewController> KNAccountViewController::init()
{
    // A scene from the storyboard is preferred; otherwise the variant for the device is built
    // directly.
    auto scene = std::dynamic_pointer_cast<KNAccountViewController>(KNScenes::instantiateScene(kStoryboardIdentifier));
    if (scene)
        return scene;
    if (isPad())
        return std::make_shared<KNAccountViewControlleriPad>();
    return std::make_shared<KNAccountViewControlleriPhone>();
}

KNAccountViewController::~KNAccountViewController() = default;

bool KNAccountViewController::isSignedIn()
{
    return YCYouTubeSessionService::sharedService()->isSignedIn();
}

std::shared_ptr<const platform::gdata::Entry> KNAccountViewController::profile() const
{
    return YCYouTubeSessionService::sharedService()->profile();
}

// A profile load only counts as loading content while a session is signed in.
bool KNAccountViewController::isLoadingContent() const
{
    auto session = YCYouTubeSessionService::sharedService();
    return session->loadingProfile() && session->isSignedIn();
}

void KNAccountViewController::loadView()
{
    // The base loadView runs before container() is used.
    YCAdsDisplayViewController::loadView();
    m_tableView = std::make_shared<TableView>(container()->bounds());
    // The table follows the container's size.
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("AccountTable");
    container()->addSubview(m_tableView);
}

void KNAccountViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // Every callback below holds only this weak pointer, so the refresh, button and notification
    // handlers do not keep the screen alive, and they do nothing once it is gone.
    auto self = std::static_pointer_cast<KNAccountViewController>(shared_from_this());
    std::weak_ptr<KNAccountViewController> weak = self;
    setTitle(localized("Account"));
    // The profile cell's factory ignores the identifier it is given.
    m_tableView->registerClass([](const std::string&) { return std::make_shared<KNAccountProfileCell>(); }, KNAccountProfileCell::kReuseIdentifier);
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, kListCellIdentifier);
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));

    m_refreshController = std::make_shared<RefreshControl>();
    m_refreshController->addAction([weak](Control&) {
        if (auto screen = weak.lock())
            screen->handleRefresh();
    },
        ControlEventValueChanged);
    m_tableView->setRefreshControl(m_refreshController);

    m_signButton = std::make_shared<BarButtonItem>(localized("Sign_in"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->didTapOnSignButton();
    });
    placeSignButton();

    auto& center = platform::NotificationCenter::defaultCenter();
    // Sign-in, sign-out and profile-loaded notifications all take one path. The profile-loaded one
    // is what ends a refresh started by handleRefresh.
    for (const char* name : { KNYoutubeSessionDidSignInNofitiation, KNYoutubeSessionDidSignOutNofitiation, KNYoutubeSessionDidLoadUserProfileNotification })
        m_observers.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto screen = weak.lock())
                screen->onSignedInOut();
        }));
    m_observers.push_back(center.addObserver(kVideoAddedNotification, [weak](const platform::Notification&) {
        if (auto screen = weak.lock())
            screen->videoAddedToUserPlaylist();
    }));
    // The button is retitled before the first reload, so both reflect the same state.
    sync();
    m_tableView->reloadData();
}

void KNAccountViewController::placeSignButton()
{
    navigationItem()->setRightBarButtonItem(m_signButton);
}

void KNAccountViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    sync();
}

void KNAccountViewController::sync()
{
    // The check lets sync run before viewDidLoad has created the button.
    if (m_signButton)
        m_signButton->setTitle(localized(isSignedIn() ? "Sign_out" : "Sign_in"));
}

void KNAccountViewController::onSignedInOut()
{
    sync();
    m_tableView->reloadData();
    // Ends any running refresh, whatever triggered this call.
    m_refreshController->endRefreshing();
}

void KNAccountViewController::didTapOnSignButton()
{
    auto session = YCYouTubeSessionService::sharedService();
    if (session->isSignedIn())
        session->signOut();
    else
        session->signIn(shared_from_this());
}

void KNAccountViewController::handleRefresh()
{
    auto session = YCYouTubeSessionService::sharedService();
    // A refresh starts a profile load only when signed in and not already loading. Its spinner
    // then stops in onSignedInOut, once the loaded-profile notification arrives; in every other
    // case it stops at once.
    if (session->isSignedIn() && !session->loadingProfile()) {
        session->loadUserProfile();
        return;
    }
    m_refreshController->endRefreshing();
}

void KNAccountViewController::updateProfile()
{
    // Only the single profile row is reloaded.
    m_tableView->reloadRowsAtIndexPaths({ IndexPath::indexPathForRow(0, ProfileSection) }, TableViewRowAnimation::Fade);
}

int KNAccountViewController::numberOfRowsInSection(TableView&, int section)
{
    // The lists section has KNAccountLists::Count rows, that is five.
    return section == ProfileSection ? 1 : KNAccountLists::Count;
}

std::shared_ptr<TableViewCell> KNAccountViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (path.section == ProfileSection) {
        auto cell = std::dynamic_pointer_cast<KNAccountProfileCell>(table.dequeueReusableCellWithIdentifier(KNAccountProfileCell::kReuseIdentifier));
        // Builds a cell when the table has none to reuse.
        if (!cell)
            cell = std::make_shared<KNAccountProfileCell>();
        // A reused cell is refilled from the current session each time.
        cell->setProfile(profile(), isSignedIn());
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kListCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(kListCellIdentifier);
    cell->textLabel()->setText(localized(KNAccountLists::titleKey(path.row)));
    // For example, the WatchLater row gets "AccountList.Watch_Later".
    cell->setAccessibilityIdentifier(std::string("AccountList.") + KNAccountLists::titleKey(path.row));
    const bool signedIn = isSignedIn();
    cell->textLabel()->setEnabled(signedIn);
    cell->setSelectionStyle(signedIn ? TableViewCellSelectionStyle::Blue : TableViewCellSelectionStyle::None);
    // The disclosure arrow shows only on a phone.
    cell->setAccessoryType(signedIn && !isPad() ? TableViewCellAccessoryType::DisclosureIndicator : TableViewCellAccessoryType::None);
    return cell;
}

double KNAccountViewController::heightForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    return path.section == ProfileSection ? KNAccountProfileCell::kHeight : table.rowHeight();
}

bool KNAccountViewController::shouldHighlightRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Highlighting, selection and the tap action all apply the same test: lists section and signed
    // in.
    return path.section == ListsSection && isSignedIn();
}

std::optional<IndexPath> KNAccountViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.section == ListsSection && isSignedIn())
        return path;
    // Returning no path cancels the selection.
    return std::nullopt;
}

void KNAccountViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // The test is repeated here, so a tap acts only under the state current at that moment.
    if (path.section == ListsSection && isSignedIn())
        didSelectListAtRow(path.row);
}

} // namespace kinora
