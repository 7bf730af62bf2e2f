/*
 * Drives the account tab's screens in a test window against the simulated server, on phone and
 * tablet layouts. The tests cover the signed-out state, each list loading its feed, sign-in and
 * sign-out through the browser, an expired session, playlist creation, subscribing, reloads after
 * a video is added, the failed-sign-in tutorial, pull to refresh and the second sign-in screen.
 * AccountScreensTest builds on AccountTest, using its ui, server, signIn, run, requestsTo and
 * cookieNames. It adds helpers that make the account controller the window's root inside a
 * navigation controller, tap rows and settle the main loop and animations. Checks come after
 * settle or waitFor, because loads finish on the main loop and views update only after it runs.
 */
#include "app/KNWindowLaunch.h"
#include "core/Localized.h"
#include "platform/auth/OAuth2SignInController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "service/KNOAuthCredentials.h"
#include "service/YCAccountCookies.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "tests/service/account/AccountTestSupport.h"
#include "ui/browse/KNAccountLists.h"
#include "ui/browse/KNAccountProfileCell.h"
#include "ui/browse/KNAccountViewController.h"
#include "ui/browse/KNAccountViewControlleriPad.h"
#include "ui/browse/KNAccountViewControlleriPhone.h"
#include "ui/browse/KNBrowseScenes.h"
#include "ui/browse/KNSubscriptionsViewController.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCChannelDetaiViewController.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YZPlainTabBarController.h"
#include "ui/signin/KNAccountTutorialViewController.h"
#include "platform/web/WebView.h"
#include "ui/signin/KNSecondaryLoginViewController.h"
#include "ui/signin/KNSignInScenes.h"

#include <algorithm>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

// Names the parameterised instances, so gtest shows Phone and Tablet.
const char* deviceName(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Pad ? "Tablet" : "Phone";
}

// The account tab in the window, against the stand-in service, signed in through the
// browser as a user would.
class AccountScreensTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so its environment exists before the scenes are registered.
        AccountTest::SetUp();
        registerBrowseScenes();
        registerSignInScenes();
        // The detail screen is not part of these screens: lists open the placeholder.
        YCViewControllerFactory::setFactory(nullptr);
    }
    void TearDown() override
    {
        // Controllers are released and the root cleared before the base teardown. The screen goes
        // back to the phone idiom because a test may have switched it to the tablet.
        navigation.reset();
        account.reset();
        ui.driver->setRootViewController(nullptr);
        AccountTest::TearDown();
        Screen::configure(UserInterfaceIdiom::Phone);
    }

    // The account tab of the device as the window's root.
    void showAccount(UserInterfaceIdiom idiom)
    {
        // The screen is configured before init, and on a tablet init yields a
        // KNAccountViewControlleriPad, which pad() detects by cast.
        useDevice(idiom);
        account = KNAccountViewController::init();
        navigation = std::make_shared<YCNavigationController>(account);
        ui.driver->setRootViewController(navigation);
        settle();
    }

    // A window of the device's size.
    void useDevice(UserInterfaceIdiom idiom)
    {
        Screen::configure(idiom);
        // A new driver is made so that its window takes the newly configured screen size.
        ui.driver = std::make_unique<TestDriver>(&ui.app.clock());
    }

    void settle()
    {
        // Queued main-loop work runs first, then the driver lays out and finishes animations, so
        // the views reflect the latest state.
        ui.app.mainLoop().runUntilIdle();
        ui.driver->settle();
        ui.driver->finishAnimations();
    }
    bool waitFor(const std::function<bool()>& predicate)
    {
        // run from the base fixture reports whether the predicate came true. settle follows even
        // on failure so that later checks see laid-out views.
        const bool ok = run(predicate);
        settle();
        return ok;
    }

    std::shared_ptr<KNAccountProfileCell> profileCell()
    {
        // Section 0, row 0 is the profile; the list rows are in section 1.
        return std::dynamic_pointer_cast<KNAccountProfileCell>(account->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
    }
    std::shared_ptr<TableViewCell> listCell(int row) { return account->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 1)); }
    std::shared_ptr<KNAccountViewControlleriPad> pad() const { return std::dynamic_pointer_cast<KNAccountViewControlleriPad>(account); }

    // The list a row shows: pushed on a phone, the tab beside the table on a tablet.
    std::shared_ptr<ViewController> openList(int row)
    {
        EXPECT_TRUE(ui.driver->tap(listCell(row)));
        settle();
        // On a tablet the list is the inner tab controller's selection and is null while no inner
        // tabs exist. On a phone it is pushed, so only a stack deeper than the root counts as
        // opened.
        if (auto tablet = pad())
            return tablet->innerTabController() ? tablet->innerTabController()->selectedViewController() : nullptr;
        return navigation->viewControllers().size() > 1 ? navigation->topViewController() : nullptr;
    }

    int countVisible(const std::string& text) const
    {
        const auto texts = ui.driver->visibleTexts();
        // Counts visible texts that contain text as a substring, so one label holding it counts
        // once.
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; }));
    }

    // Puts an authorization the service never issued in place of the stored one.
    void storeUnknownAuthorization()
    {
        // These tokens were never issued by the server. Saving them under the app's keychain name
        // and resetting the shared services makes later requests use them.
        auto auth = std::make_shared<platform::auth::OAuth2Authentication>(YCYouTubeSessionService::oauthConfiguration().provider, "id", "secret");
        ASSERT_TRUE(auth->setKeysForResponse(R"({"access_token":"never-issued","refresh_token":"never-issued-either","expires_in":3600})"));
        ASSERT_TRUE(platform::auth::OAuth2SignInController::saveParamsToKeychainForName(KNOAuthCredentials::kKeychainItemName, *auth));
        YCYoutubeService::resetSharedServicesForTesting();
    }

    std::shared_ptr<KNAccountViewController> account;
    std::shared_ptr<YCNavigationController> navigation;
};

class AccountScreensByDeviceTest : public AccountScreensTest, public ::testing::WithParamInterface<UserInterfaceIdiom> { };

// Signed out, the profile cell shows only the login-required label. Every list row is titled but
// opens nothing, and no request reaches the server.
TEST_P(AccountScreensByDeviceTest, SignedOutTheProfileAsksForASignInAndNoListOpens)
{
    showAccount(GetParam());
    EXPECT_EQ(account->title(), "Account");
    EXPECT_EQ(account->signButton()->title(), localized("Sign_in"));
    auto cell = profileCell();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(ui.driver->isOnScreen(cell->loginRequiredLabel()));
    EXPECT_EQ(cell->loginRequiredLabel()->text(), localized("Login_Required_Profile"));
    EXPECT_FALSE(ui.driver->isOnScreen(cell->loadingLabel()));
    EXPECT_FALSE(ui.driver->isOnScreen(cell->userNameLabel()));

    for (int row = 0; row < KNAccountLists::Count; ++row) {
        ASSERT_TRUE(listCell(row));
        EXPECT_EQ(listCell(row)->textLabel()->text(), localized(KNAccountLists::titleKey(row)));
        // openList returns null when nothing was pushed or selected, which is the expected outcome
        // for every row here.
        EXPECT_FALSE(openList(row)) << "row " << row;
    }
    EXPECT_FALSE(account->tableView()->indexPathForSelectedRow());
    if (auto tablet = pad()) {
        EXPECT_TRUE(ui.driver->isOnScreen(tablet->loginIndicator()));
        EXPECT_EQ(tablet->loginIndicatorLabel()->text(), localized("Login_Required_Profile_iPad"));
        EXPECT_FALSE(tablet->innerTabController());
    }
    EXPECT_TRUE(server.requests().empty()) << "signed out, the tab asks the service nothing";
}

// The feed each list asks for, and how.
struct ListCase {
    int row;
    std::string path;
    // The expected query string; an empty one means the query is not checked.
    std::string query;
};

// Each list is opened from the root with a cleared request log, and exactly one request must reach
// its feed. Subscriptions is checked separately because it is a different controller type.
TEST_P(AccountScreensByDeviceTest, SignedInTheProfileAndEveryListOpen)
{
    signIn();
    showAccount(GetParam());
    EXPECT_EQ(account->signButton()->title(), localized("Sign_out"));
    auto cell = profileCell();
    ASSERT_TRUE(cell);
    const auto profile = YCYouTubeSessionService::sharedService()->profile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(cell->userNameLabel()->text(), KNAccountProfileCell::displayName(*profile));
    EXPECT_FALSE(cell->userNameLabel()->text().empty());
    EXPECT_TRUE(ui.driver->isOnScreen(cell->videoCountValueLabel()));
    EXPECT_FALSE(ui.driver->isOnScreen(cell->loginRequiredLabel()));
    EXPECT_FALSE(ui.driver->isOnScreen(cell->loadingLabel()));

    const std::vector<ListCase> cases {
        { KNAccountLists::Favorites, "/feeds/api/users/default/favorites", "" },
        { KNAccountLists::WatchLater, "/feeds/api/users/default/watch_later", "orderby=reversedPosition&start-index=1&max-results=50" },
        { KNAccountLists::Playlists, "/feeds/api/users/default/playlists", "" },
        { KNAccountLists::Uploads, "/feeds/api/users/default/uploads", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // On a phone, popping back to the root makes the row visible so the next tap pushes a
        // fresh list. A tablet keeps the table beside its tabs.
        if (!pad())
            navigation->popToRootViewControllerAnimated(false);
        settle();
        server.clearRequests();
        auto list = std::dynamic_pointer_cast<YCBaseListViewController>(openList(c.row));
        ASSERT_TRUE(list);
        // authRequired marks lists that load only for a signed-in user.
        EXPECT_TRUE(list->authRequired());
        ASSERT_TRUE(waitFor([&] { return !list->loading() && list->results(); }));
        EXPECT_GT(list->results()->size(), 0u);
        const auto asked = requestsTo(c.path);
        // Exactly one request per list; a second one would mean the list loaded twice.
        ASSERT_EQ(asked.size(), 1u);
        if (!c.query.empty()) {
            EXPECT_EQ(asked[0].query, c.query);
        }
        // On a tablet the list sits inside the account screen, so the title appears on the
        // account's own navigation item.
        if (pad())
            EXPECT_EQ(account->navigationItem()->title(), localized(KNAccountLists::titleKey(c.row)));
        else
            EXPECT_EQ(list->title(), localized(KNAccountLists::titleKey(c.row)));
    }
    if (!pad())
        navigation->popToRootViewControllerAnimated(false);
    settle();
    auto subscriptions = std::dynamic_pointer_cast<KNSubscriptionsViewController>(openList(KNAccountLists::Subscriptions));
    ASSERT_TRUE(subscriptions);
    EXPECT_EQ(subscriptions->shownCount(), 60);
    // The subscriptions list lays out as a grid only on the tablet.
    EXPECT_EQ(subscriptions->isGrid(), GetParam() == UserInterfaceIdiom::Pad);
}

// Signs in with the button through the browser flow and waits for the profile, the end of the
// second web sign-in and the subscriptions. It then signs out and expects the cookies cleared and
// the signed-out views back.
TEST_P(AccountScreensByDeviceTest, TheScreensSignInAndOutThroughTheBrowser)
{
    showAccount(GetParam());
    ASSERT_TRUE(account->signButton());
    account->signButton()->performAction();
    // The sign-in screen is in place before the browser answers (as it is for a person).
    ui.driver->finishAnimations();
    auto session = YCYouTubeSessionService::sharedService();
    ASSERT_TRUE(session->signInController());
    ASSERT_TRUE(waitFor([&] { return session->signInController()->isFinished(); }));
    // The second wait covers what follows the browser step: the profile arriving, the second
    // sign-in web view going away, and subscriptions loading.
    ASSERT_TRUE(waitFor([&] { return session->profile() && !session->secondLoginWebView() && YCSubscriptionService::sharedService()->loaded(); }));
    EXPECT_FALSE(navigation->presentedViewController()) << "the sign-in screens are gone once the profile is in";
    EXPECT_EQ(account->signButton()->title(), localized("Sign_out"));
    EXPECT_EQ(profileCell()->userNameLabel()->text(), KNAccountProfileCell::displayName(*session->profile()));
    if (auto tablet = pad()) {
        ASSERT_TRUE(tablet->innerTabController());
        EXPECT_EQ(tablet->innerTabController()->viewControllers().size(), 5u);
        EXPECT_FALSE(ui.driver->isOnScreen(tablet->loginIndicator()));
        // On a tablet, sign-in selects the first list row (section 1, row 0) to match the inner
        // tab that opens.
        EXPECT_EQ(account->tableView()->indexPathForSelectedRow(), IndexPath::indexPathForRow(0, 1));
    }

    account->signButton()->performAction();
    ASSERT_TRUE(waitFor([&] { return !session->isSignedIn(); }));
    // Signing out removes every cookie.
    EXPECT_TRUE(cookieNames().empty());
    EXPECT_EQ(account->signButton()->title(), localized("Sign_in"));
    // If this check fails, the message reports the label's hidden flag, whether the cell and the
    // account view are in a window, any presented controller, each ancestor's type and hidden
    // flag, and the table's scroll offset.
    EXPECT_TRUE(ui.driver->isOnScreen(profileCell()->loginRequiredLabel()))
        << "hidden " << profileCell()->loginRequiredLabel()->isHidden() << " in window " << (profileCell()->window() != nullptr) << " presented "
        << (navigation->presentedViewController() != nullptr) << " account in window " << (account->view()->window() != nullptr) << " hidden ancestors " << [&] {
               std::string out;
               for (auto v = profileCell()->loginRequiredLabel()->superview(); v; v = v->superview())
                   out += std::string(typeid(*v).name()) + (v->isHidden() ? "(hidden) " : " ");
               return out;
           }() << " offset " << account->tableView()->contentOffset().y;
    if (auto tablet = pad()) {
        EXPECT_FALSE(tablet->innerTabController());
        EXPECT_TRUE(ui.driver->isOnScreen(tablet->loginIndicator()));
        EXPECT_FALSE(account->tableView()->indexPathForSelectedRow());
    }
}

// An expired token during a list load signs out exactly once. It gives one sign-out notification
// and one inline expired-session message, shows no alert, and returns the signed-out views.
TEST_P(AccountScreensByDeviceTest, AnExpiredSessionDuringAListLoadSaysSoOnceAndSignsOut)
{
    signIn();
    showAccount(GetParam());
    NotificationLog log({ KNYoutubeSessionDidSignOutNofitiation });
    // Every issued token becomes invalid, so the list's next request is refused.
    server.expireAllTokens();
    // On a tablet the answer may come, and the lists go, before the tap returns.
    std::shared_ptr<YCBaseListViewController> list;
    if (auto tablet = pad())
        list = std::dynamic_pointer_cast<YCBaseListViewController>(tablet->favorateListViewController());
    auto opened = openList(KNAccountLists::Favorites);
    if (!list)
        list = std::dynamic_pointer_cast<YCBaseListViewController>(opened);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->loading(); }));
    EXPECT_FALSE(YCYouTubeSessionService::sharedService()->isSignedIn());
    EXPECT_EQ(log.count(KNYoutubeSessionDidSignOutNofitiation), 1);
    // Exactly one visible copy means the message was shown once, not once per failed request.
    EXPECT_EQ(countVisible("The session seems expired."), 1);
    EXPECT_TRUE(AlertPresenter::shared().visibleAlerts().empty());
    EXPECT_EQ(account->signButton()->title(), localized("Sign_in"));
    EXPECT_FALSE(profileCell()->loginRequiredLabel()->isHidden());
    if (auto tablet = pad()) {
        EXPECT_FALSE(tablet->innerTabController());
    }
}

// An empty title sends no POST and just closes the dialog. A real title causes one POST, a
// confirmation alert, and a reload that lists one more entry.
TEST_P(AccountScreensByDeviceTest, ANewPlaylistIsCreatedOnlyWithATitleAndIsListed)
{
    signIn();
    showAccount(GetParam());
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(openList(KNAccountLists::Playlists));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->loading() && list->results(); }));
    const auto before = list->results()->size();
    ASSERT_TRUE(list->addable());
    if (auto tablet = pad()) {
        // On a tablet the list's buttons sit on the account's navigation item, edit first and then
        // add.
        const auto& right = account->navigationItem()->rightBarButtonItems();
        ASSERT_EQ(right.size(), 2u);
        EXPECT_EQ(right[0], list->editButton());
        EXPECT_EQ(right[1], list->addButton());
    }

    struct Case {
        std::string title;
        bool creates;
    };
    // The empty title runs first; since it is rejected, it leaves nothing behind for the second
    // case.
    for (const auto& c : { Case { "", false }, Case { "Road Trip", true } }) {
        SCOPED_TRACE("title \"" + c.title + "\"");
        server.clearRequests();
        list->addTapped();
        settle();
        auto alert = ui.driver->topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("New_Playlist_Title"));
        alert->textFieldAtIndex(0)->setText(c.title);
        ASSERT_TRUE(ui.driver->clickDialogButton(localized("OK")));
        settle();
        if (!c.creates) {
            EXPECT_FALSE(ui.driver->topAlert());
            const auto sent = server.requests();
            // Any POST at all would mean the empty title was sent.
            EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const sim::RecordedRequest& r) { return r.method == "POST"; }));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return ui.driver->topAlert() != nullptr; }));
        EXPECT_EQ(ui.driver->topAlert()->title(), localized("Playlist_Created"));
        const auto posts = requestsTo("/feeds/api/users/default/playlists");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].method, "POST");
        ASSERT_TRUE(ui.driver->clickDialogButton(localized("OK")));
        // The reload must reach exactly before + 1 entries, so a duplicate or missing entry makes
        // the wait time out.
        ASSERT_TRUE(waitFor([&] { return !list->loading() && list->results() && list->results()->size() == before + 1; }));
        const auto& entries = *list->results();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e && e->title() == "Road Trip"; }));
    }
}

// Here the subscriptions controller is the root itself. Unsubscribing on a channel page removes
// that channel's row, and subscribing again puts it back at the front.
TEST_P(AccountScreensByDeviceTest, SubscribingAndUnsubscribingShowInTheSubscriptionsList)
{
    signIn();
    useDevice(GetParam());
    auto subscriptions = KNSubscriptionsViewController::init();
    navigation = std::make_shared<YCNavigationController>(subscriptions);
    ui.driver->setRootViewController(navigation);
    settle();
    auto service = YCSubscriptionService::sharedService();
    ASSERT_TRUE(service->subscriptions());
    EXPECT_EQ(subscriptions->shownCount(), 60);
    // The first channel's username, compared after each change.
    const std::string user = service->subscriptions()->front()->username();

    // The first row's channel page unsubscribes...
    subscriptions->selectAtIndex(0);
    settle();
    auto page = std::dynamic_pointer_cast<YCChannelDetaiViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return !page->isLoadingContent(); }));
    EXPECT_EQ(page->subscribeButtonLabel()->text(), localized("Unsubscribe"));
    // The log is created just before the taps, so it counts only notifications caused by them.
    NotificationLog log({ YCSubscriptionDeleteSuccessNotification, YCSubscriptionAddSuccessNotification });
    ASSERT_TRUE(ui.driver->tap(page->subscribeButton()));
    ASSERT_TRUE(waitFor([&] { return log.count(YCSubscriptionDeleteSuccessNotification) == 1; }));
    // One fewer subscription is shown after the delete.
    EXPECT_EQ(subscriptions->shownCount(), 59);
    for (const auto& entry : subscriptions->subscriptions())
        EXPECT_NE(entry->username(), user);

    // ...and subscribes again: the channel comes back first.
    ASSERT_TRUE(ui.driver->tap(page->subscribeButton()));
    ASSERT_TRUE(waitFor([&] { return log.count(YCSubscriptionAddSuccessNotification) == 1; }));
    // Back at the list, the channel must again be first and the count restored.
    navigation->popToRootViewControllerAnimated(false);
    settle();
    EXPECT_EQ(subscriptions->shownCount(), 60);
    EXPECT_EQ(subscriptions->subscriptions().front()->username(), user);
}

// Posting kVideoAddedNotification reloads the lists. On a tablet the inner tabs are rebuilt with
// subscriptions selected, and watch-later asks again only when reopened. On a phone the shown list
// reloads at once.
TEST_P(AccountScreensByDeviceTest, AVideoAddedToAListReloadsTheLists)
{
    signIn();
    showAccount(GetParam());
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(openList(KNAccountLists::WatchLater));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->loading() && list->results(); }));
    const auto tabsBefore = pad() ? pad()->innerTabController() : nullptr;
    // Cleared after the first load, so only requests caused by the notification are counted.
    server.clearRequests();

    platform::NotificationCenter::defaultCenter().post(KNAccountViewController::kVideoAddedNotification);
    settle();
    if (auto tablet = pad()) {
        // Every list is made anew, the subscriptions first; the watch-later list asks again.
        ASSERT_TRUE(tablet->innerTabController());
        // A different controller pointer shows that the tabs were rebuilt, not merely refreshed.
        EXPECT_NE(tablet->innerTabController(), tabsBefore);
        EXPECT_EQ(tablet->innerTabController()->selectedIndex(), KNAccountLists::Subscriptions);
        EXPECT_TRUE(requestsTo("/feeds/api/users/default/watch_later").empty());
        list = std::dynamic_pointer_cast<YCBaseListViewController>(openList(KNAccountLists::WatchLater));
        ASSERT_TRUE(list);
    }
    // The phone's pushed list is on show: it loads again at once.
    ASSERT_TRUE(waitFor([&] { return !list->loading() && list->results(); }));
    // Exactly one request either way: the phone's immediate reload or the tablet's reopened list.
    EXPECT_EQ(requestsTo("/feeds/api/users/default/watch_later").size(), 1u);
}

// Every test above runs twice, once named Phone and once named Tablet.
INSTANTIATE_TEST_SUITE_P(Devices, AccountScreensByDeviceTest, ::testing::Values(UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad),
    [](const ::testing::TestParamInfo<UserInterfaceIdiom>& info) { return std::string(deviceName(info.param)); });

// After a normal sign-in, the stored credentials are replaced by ones the server refuses. The
// refresh then fails, signs out and raises the login-failed alert. Its tutorial button presents a
// five-page tutorial, which is paged through and closed.
TEST_F(AccountScreensTest, AFailedSignInOffersTheTutorialOverTheAccountTab)
{
    showAccount(UserInterfaceIdiom::Phone);
    account->signButton()->performAction();
    auto session = YCYouTubeSessionService::sharedService();
    ASSERT_TRUE(waitFor([&] { return session->signInController()->isFinished(); }));
    ASSERT_TRUE(waitFor([&] { return session->profile() && !session->secondLoginWebView() && YCSubscriptionService::sharedService()->loaded(); }));

    // The stored sign-in stops being accepted: the next profile load is refused with 401.
    storeUnknownAuthorization();
    // The profile reload uses the replaced credentials and is refused.
    account->handleRefresh();
    ASSERT_TRUE(waitFor([&] { return !session->loadingProfile(); }));
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(ui.driver->isOnScreen(profileCell()->loginRequiredLabel()));
    // The refresh control stops even though the load failed.
    EXPECT_FALSE(account->refreshController()->refreshing());
    auto alert = ui.driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("Error_Login_Failed_Title"));
    ASSERT_TRUE(ui.driver->clickDialogButton(localized("Watch_Tutorial")));
    settle();

    // The account tab's navigation presents for the screens inside it.
    auto presented = std::dynamic_pointer_cast<NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto tutorial = std::dynamic_pointer_cast<KNAccountTutorialViewController>(presented->topViewController());
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->title(), localized("Tutorial"));
    EXPECT_EQ(tutorial->pageControl()->numberOfPages(), 5);
    EXPECT_EQ(tutorial->imageViews().size(), 5u);
    const double width = tutorial->scrollView()->bounds().width();
    ASSERT_GT(width, 0);
    // The content is five pages of the scroll view's width; for example a width of 320 gives 1600.
    EXPECT_DOUBLE_EQ(tutorial->scrollView()->contentSize().width, width * 5);

    // Page by page to the end and back: Prev and Next are enabled where they lead somewhere.
    struct Step {
        bool next;
        int page;
    };
    // The steps go forward to the last page (index 4) and back to 0, and each one moves the offset
    // by one page width.
    const std::vector<Step> steps { { true, 1 }, { true, 2 }, { true, 3 }, { true, 4 }, { false, 3 }, { false, 2 }, { false, 1 }, { false, 0 } };
    EXPECT_FALSE(tutorial->prevButton()->isEnabled());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        if (step.next)
            tutorial->didTapOnNext();
        else
            tutorial->didTapOnPrev();
        settle();
        EXPECT_EQ(tutorial->pageControl()->currentPage(), step.page);
        EXPECT_DOUBLE_EQ(tutorial->scrollView()->contentOffset().x, step.page * width);
        // Prev is enabled everywhere except page 0, and Next everywhere except page 4.
        EXPECT_EQ(tutorial->prevButton()->isEnabled(), step.page > 0);
        EXPECT_EQ(tutorial->nextButton()->isEnabled(), step.page < 4);
    }
    // Done dismisses the whole presented navigation.
    tutorial->didTapOnDone();
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
}

// While the profile answer is held, a second pull ends the refresh at once and sends nothing.
// After release, the only two profile requests are the one from sign-in and the one from the first
// pull.
TEST_F(AccountScreensTest, PullToRefreshWhileTheProfileLoadsEndsAtOnce)
{
    signIn();
    showAccount(UserInterfaceIdiom::Phone);
    auto session = YCYouTubeSessionService::sharedService();
    // Answers for this path are held back until releaseHeldAnswers.
    server.holdAnswers("/feeds/api/users/default");
    // The first pull reloads the profile and keeps refreshing until it is in...
    account->refreshController()->beginRefreshing();
    account->handleRefresh();
    ASSERT_TRUE(session->loadingProfile());
    // Waits until the profile request has reached the server and is being held, so the second pull
    // happens mid-load.
    ASSERT_TRUE(run([&] { return server.heldAnswerCount() >= 1; }));
    EXPECT_TRUE(account->refreshController()->refreshing());
    // ...a second one meanwhile ends at once and asks nothing more.
    account->handleRefresh();
    EXPECT_FALSE(account->refreshController()->refreshing());
    server.releaseHeldAnswers();
    ASSERT_TRUE(waitFor([&] { return !session->loadingProfile(); }));
    EXPECT_EQ(requestsTo("/feeds/api/users/default").size(), 2u) << "the sign-in's and the first pull's";
    EXPECT_TRUE(ui.driver->isOnScreen(profileCell()->userNameLabel()));
}

// The second sign-in as a screen: it closes itself at the mobile site (keeping the web
// session's cookies) or when a page cannot be loaded.
TEST_F(AccountScreensTest, TheSecondSignInScreenClosesWhenDoneOrFailed)
{
    signIn();
    struct Case {
        const char* name;
        bool serviceReachable;
    };
    // Reachable: the screen loads through to the mobile site, keeps LOGIN_INFO and stores the
    // cookies. Unreachable: the endpoints point at a loopback port with nothing listening, the
    // load fails, and the screen still closes.
    for (const auto& c : { Case { "reached", true }, Case { "unreachable", false } }) {
        SCOPED_TRACE(c.name);
        // showAccount runs for each case, giving each a fresh driver and root.
        showAccount(UserInterfaceIdiom::Phone);
        if (!c.serviceReachable) {
            ASSERT_TRUE(ServiceEndpoints::configure(std::string("http://127.0.0.1:9")));
        }
        auto screen = std::make_shared<KNSecondaryLoginViewController>();
        auto sheet = std::make_shared<YCNavigationController>(screen);
        navigation->presentViewController(sheet, false);
        settle();
        ASSERT_TRUE(screen->webView());
        ASSERT_TRUE(waitFor([&] { return !screen->webView()->isLoading(); }));
        EXPECT_FALSE(navigation->presentedViewController()) << "at " << screen->webView()->currentURL();
        EXPECT_EQ(screen->succeeded(), c.serviceReachable);
        EXPECT_FALSE(screen->spinner()->isAnimating());
        if (c.serviceReachable) {
            EXPECT_NE(std::find(cookieNames().begin(), cookieNames().end(), "LOGIN_INFO"), cookieNames().end());
            ASSERT_TRUE(YCAccountCookies::storedCookies());
            EXPECT_FALSE(YCAccountCookies::storedCookies()->empty());
        }
    }
    // Points the endpoints back at the server after the unreachable case left them on the closed
    // port.
    ServiceEndpoints::setCurrent(*ServiceEndpoints::withOverride(server.baseUrl()));
}

// With nobody signed in, the login-required alert appears. Its Account button switches the
// launched window to the account tab, and Cancel leaves the selection as it is.
TEST(AccountTabTest, TheLoginRequiredAlertsAccountButtonShowsTheAccountTab)
{
    UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    auto launch = KNWindowLaunch::start(env.driver->windowPointer(), DownloadManagerRole::KeepsRules);
    ASSERT_TRUE(launch);
    env.driver->finishAnimations();
    auto tabBar = launch->mainTabBarController();
    ASSERT_TRUE(tabBar);
    // The account tab must not start out selected, or the switch below would prove nothing.
    ASSERT_NE(tabBar->selectedIndex(), KNTabBarController::kAccountTabIndex);

    // The alert's button, not the tab of the same name.
    const auto clickAlertButton = [&](const std::string& title) {
        auto alert = env.driver->topAlert();
        ASSERT_TRUE(alert);
        // Fails instead of clicking index -1 when no button has that title.
        ASSERT_GE(alert->indexOfButtonWithTitle(title), 0);
        alert->clickButtonAtIndex(alert->indexOfButtonWithTitle(title));
        env.driver->finishAnimations();
    };
    // Returns false with nobody signed in and leaves an alert for the helper to click.
    EXPECT_FALSE(YCAccountLoginRequiredAlertView::alertIfNoSignedIn());
    clickAlertButton("Account");
    EXPECT_EQ(tabBar->selectedIndex(), KNTabBarController::kAccountTabIndex);
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabBar->selectedViewController());
    ASSERT_TRUE(navigation);
    // The phone layout's account controller is at the top of the tab's navigation.
    EXPECT_TRUE(std::dynamic_pointer_cast<KNAccountViewControlleriPhone>(navigation->topViewController()));

    // Cancel leaves the tabs alone.
    tabBar->setSelectedIndex(0);
    EXPECT_FALSE(YCAccountLoginRequiredAlertView::alertIfNoSignedIn());
    clickAlertButton("Cancel");
    EXPECT_EQ(tabBar->selectedIndex(), 0);
}

} // namespace
