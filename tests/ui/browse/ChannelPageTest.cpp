/*
 * Exercises the channel page on a phone against the loopback service: the profile with its inner
 * tabs, opening it from a channel list row, the subscribe control when signed out, signed in,
 * while the subscription list is still held and after a refused write, and the switches that trim
 * the page. The subscription service is shared across tests, so each test clears it both before
 * and after it runs. openUser builds a fresh page, shows it as the navigation root and waits until
 * it stops loading. writes picks out the recorded subscription requests of one HTTP method, so
 * assertions count only the control's own writes.
 */
#include "core/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/foundation/StringUtilities.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCSubscriptionService.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCChannelDetaiViewController.h"
#include "ui/chrome/YZPlainTabBarController.h"

#include <algorithm>
#include <cctype>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class ChannelPageTest : public BrowseTest {
protected:
    void SetUp() override
    {
        open(UserInterfaceIdiom::Phone);
        // Clears any subscription list left by an earlier test, so the control starts from an
        // unloaded list.
        YCSubscriptionService::sharedService()->resetForTesting();
    }
    void TearDown() override
    {
        // The page is released before the base teardown resets the shared services and drops the
        // environment it was shown in.
        page.reset();
        YCSubscriptionService::sharedService()->resetForTesting();
        BrowseTest::TearDown();
    }

    // Signs in and waits for the account's subscription list.
    void signInWithSubscriptions(const std::string& token = {})
    {
        // signIn also resets the shared YouTube services, so the reload below goes out with the
        // new bearer token.
        signIn(token);
        auto service = YCSubscriptionService::sharedService();
        service->reload();
        // An ASSERT inside a helper returns only from the helper, but its failure still fails the
        // test.
        ASSERT_TRUE(waitFor([&] { return service->loaded(); }));
    }

    std::string subscribedUser()
    {
        const auto& list = YCSubscriptionService::sharedService()->subscriptions();
        // Gives an empty string when the list is absent or empty; callers assert that the result
        // is not empty.
        return list && !list->empty() ? list->front()->username() : std::string();
    }

    void openUser(const std::string& user, bool videoOnly = false, bool loginDisabled = false)
    {
        // Each call makes a new page, and show installs a new navigation controller as root, so a
        // second call within one test replaces the first page.
        page = std::make_shared<YCChannelDetaiViewController>();
        page->setUserId(user);
        // The switches are set before the page is shown.
        page->setSwitchesForTesting(videoOnly, loginDisabled);
        show(page);
        // The wait is limited to the waitFor bound, so a page that never finishes loading fails
        // the test instead of hanging it.
        ASSERT_TRUE(waitFor([&] { return !page->isLoadingContent(); }));
    }

    // Empty when the page has no subscribe label.
    std::string controlText() const { return page->subscribeButtonLabel() ? page->subscribeButtonLabel()->text() : std::string(); }

    std::vector<sim::RecordedRequest> writes(const std::string& method)
    {
        std::vector<sim::RecordedRequest> out;
        // Any path containing "subscriptions" matches, so the subscriptions feed and a single
        // subscription's entry both count.
        for (auto& request : server().requests())
            if (request.method == method && request.path.find("subscriptions") != std::string::npos)
                out.push_back(std::move(request));
        return out;
    }

    std::shared_ptr<YCChannelDetaiViewController> page;
};

TEST_F(ChannelPageTest, AUserIDPageShowsTheProfileAndThreeLists)
{
    openUser(server().defaultUser());
    ASSERT_TRUE(page->userProfile());
    EXPECT_EQ(page->nameLabel()->text(), page->userProfile()->title());
    EXPECT_EQ(page->title(), page->userProfile()->title());
    EXPECT_FALSE(page->subscribersLabel()->text().empty());
    EXPECT_FALSE(page->uploadCountLabel()->text().empty());
    // Activity, uploads and a third list; the switches test below shows that the uploads-only
    // switch cuts this to one.
    ASSERT_EQ(page->innerTabController()->viewControllers().size(), 3u);
    // The first tab, the activity, loads when shown.
    EXPECT_EQ(page->innerTabController()->selectedViewController(), page->activityTableViewController());
    ASSERT_TRUE(waitLoaded(page->activityTableViewController()));
    EXPECT_GT(rows(*page->activityTableViewController()), 0);
    // The segment is set and the change handler is called directly, then the driver settles so the
    // uploads tab is on screen before its load is awaited.
    page->innerTabBar()->setSelectedSegmentIndex(1);
    page->onInnerTabBarViewChanged();
    driver().settle();
    ASSERT_TRUE(waitLoaded(page->uploadsVideoTableViewController()));
    const auto uploads = feedRequests("/feeds/api/users/" + server().defaultUser() + "/uploads");
    // Exactly one uploads request, so showing the tab fetched its feed only once.
    EXPECT_EQ(uploads.size(), 1u);
    // Nobody is signed in here, so the control offers to subscribe.
    EXPECT_EQ(controlText(), localized("Subscribe"));
}

TEST_F(ChannelPageTest, AChannelRowOpensItsPage)
{
    // The loaded channel rows carry full entries, so the opened page can be checked against the
    // entry it was given.
    auto list = YCBaseTableFactory::channelListViewControllerWithURL(feedUrl("/feeds/api/channels?q=a"), false);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    const auto channel = list->entryAtIndex(0);
    list->selectAtIndexPath({ 0, 0 });
    driver().finishAnimations();
    // The page pushed by the row tap is the last controller on the navigation stack.
    auto opened = std::dynamic_pointer_cast<YCChannelDetaiViewController>(driver().navigationStack().back());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->channel(), channel);
    EXPECT_EQ(opened->nameLabel()->text(), YCFeedStringGenerator::titleOfChannel(*channel).value_or(""));
    EXPECT_FALSE(opened->username().empty());
    // Nothing to fetch: the entry was there.
    EXPECT_FALSE(opened->service());
}

TEST_F(ChannelPageTest, SignedOutTheControlAsksToSignInAndSendsNothing)
{
    openUser(server().defaultUser());
    EXPECT_EQ(controlText(), localized("Subscribe"));
    ASSERT_TRUE(driver().tap(page->subscribeButton()));
    driver().settle();
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("Login_Required"));
    EXPECT_EQ(alert->message(), localized("Login_Required_Detail"));
    // The tap must stop at the alert without any subscription write leaving the client.
    EXPECT_TRUE(writes("POST").empty());
}

TEST_F(ChannelPageTest, SubscribeAndUnsubscribeFollowTheList)
{
    signInWithSubscriptions();
    // The first account subscription from the loaded list; the page for this user must show the
    // unsubscribe state.
    const auto user = subscribedUser();
    ASSERT_FALSE(user.empty());
    // Letter case does not matter.
    std::string shouted;
    for (char c : user)
        shouted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    openUser(shouted);
    ASSERT_TRUE(page->subscription());
    EXPECT_EQ(controlText(), localized("Unsubscribe"));

    // Reopened with the list's own spelling, so the writes below match the stored subscription.
    openUser(user);
    ASSERT_TRUE(page->subscription());

    // With a subscription present the tap sends a DELETE; the spinner stopping marks the end of
    // the request.
    ASSERT_TRUE(driver().tap(page->subscribeButton()));
    ASSERT_TRUE(waitFor([&] { return !page->subscribeSpinner()->isAnimating(); }));
    EXPECT_EQ(writes("DELETE").size(), 1u);
    EXPECT_FALSE(page->subscription());
    EXPECT_EQ(controlText(), localized("Subscribe"));

    // Now unsubscribed, the same control sends a POST whose body must name the user.
    ASSERT_TRUE(driver().tap(page->subscribeButton()));
    ASSERT_TRUE(waitFor([&] { return !page->subscribeSpinner()->isAnimating(); }));
    const auto posts = writes("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find(user), std::string::npos);
    EXPECT_TRUE(page->subscription());
    EXPECT_EQ(controlText(), localized("Unsubscribe"));
    EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(ChannelPageTest, BeforeTheListHasArrivedTheControlWaitsForIt)
{
    signIn();
    auto service = YCSubscriptionService::sharedService();
    // Answers to the account's subscription feed are held by the server, so the list stays pending
    // while the page opens.
    server().holdAnswers("/feeds/api/users/default/subscriptions");
    service->reload();
    openUser(server().defaultUser());
    // Until the list arrives, the page cannot tell which action to offer, so the control stays
    // hidden.
    EXPECT_TRUE(page->subscribeButton()->isHidden());
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitFor([&] { return service->loaded(); }));
    EXPECT_FALSE(page->subscribeSpinner()->isAnimating());
    EXPECT_FALSE(page->subscribeButton()->isHidden());
}

TEST_F(ChannelPageTest, AFailedSubscribeSaysSoAndShowsTheListState)
{
    signInWithSubscriptions();
    // A grant the service never issued: the write is refused.
    session->storedAuthorizer = std::make_shared<platform::gdata::BearerTokenAuthorizer>("not-a-token");
    // The services are reset after the swap so that the refused token is the one the write uses.
    YCYoutubeService::resetSharedServicesForTesting();
    // A user the test expects not to be in the account's list, so the control offers Subscribe and
    // the tap sends a POST.
    openUser("someoneunsubscribed");
    EXPECT_EQ(controlText(), localized("Subscribe"));
    ASSERT_TRUE(driver().tap(page->subscribeButton()));
    ASSERT_TRUE(waitFor([&] { return driver().topAlert() != nullptr; }));
    EXPECT_EQ(driver().topAlert()->title(), localized("Failed_Subscribe"));
    EXPECT_FALSE(driver().topAlert()->message().empty());
    EXPECT_FALSE(page->subscribeSpinner()->isAnimating());
    // After the failure the control falls back to the state of the list, which still lacks this
    // user.
    EXPECT_EQ(controlText(), localized("Subscribe"));
}

TEST_F(ChannelPageTest, TheSwitchesTrimThePage)
{
    struct Case {
        const char* name;
        bool videoOnly;
        bool loginDisabled;
    };
    // Both cases run in one test; openUser replaces the page on each pass.
    for (const auto& c : { Case { "uploads only", true, false }, Case { "no sign-in", false, true } }) {
        openUser(server().defaultUser(), c.videoOnly, c.loginDisabled);
        const auto& tabs = page->innerTabController()->viewControllers();
        if (c.videoOnly) {
            ASSERT_EQ(tabs.size(), 1u) << c.name;
            EXPECT_EQ(tabs[0], page->uploadsVideoTableViewController());
            // With uploads only, the tab container takes the whole view and the tab bar and the
            // name label are moved off screen.
            EXPECT_EQ(page->tabViewContainer()->frame(), page->view()->bounds());
            EXPECT_FALSE(driver().isOnScreen(page->innerTabBar()));
            EXPECT_FALSE(driver().isOnScreen(page->nameLabel()));
        } else {
            EXPECT_EQ(tabs.size(), 3u) << c.name;
        }
        if (c.loginDisabled) {
            // With sign-in disabled the page builds neither the subscribe button nor a right bar
            // button item.
            EXPECT_FALSE(page->subscribeButton()) << c.name;
            EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << c.name;
        } else {
            EXPECT_TRUE(page->subscribeButton()) << c.name;
        }
    }
}

} // namespace
