/*
 * Exercises the shared subscription service against the simulated server after a browser sign-in.
 * The fixture signs in, waits for the list load that signing in starts, then clears the request
 * log so each test counts only its own requests. The tests check that a reload pages through the
 * whole feed before announcing one finished list, and that a failed load ends with no list. They
 * also check how subscribing and unsubscribing update the cached list and which notification each
 * call posts.
 */
#include "tests/service/account/AccountTestSupport.h"

using namespace kinora;
using kinora::testing::NotificationLog;

namespace {

// Keeps feed order and duplicates, so a list can be compared entry for entry or counted for
// distinct names.
std::vector<std::string> userNames(const FeedEntries& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry->username());
    return names;
}

} // namespace

class SubscriptionTest : public kinora::testing::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Signed in through the browser; the profile load also loads the list once.
        signIn();
        // The sign-in's own load has to finish before the log is cleared; otherwise its page
        // requests could land after the clear and upset the page counts.
        ASSERT_TRUE(run([&] { return service->loaded(); }));
        server.clearRequests();
    }

    // A channel the default account is not subscribed to.
    std::string unsubscribedChannel()
    {
        // Returns the first catalogue user, in catalogue order, who is neither the default account
        // nor in the loaded list, or an empty string when none is left. It dereferences the list,
        // so it must be called while one is loaded.
        std::set<std::string> subscribed;
        for (const auto& entry : *service->subscriptions())
            subscribed.insert(entry->username());
        std::string found;
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& user : catalogue.users())
                if (found.empty() && user.id != catalogue.defaultUser() && !subscribed.contains(user.id))
                    found = user.id;
        });
        return found;
    }

    std::shared_ptr<YCSubscriptionService> service = YCSubscriptionService::sharedService();
};

TEST_F(SubscriptionTest, LoadsAllPagesBeforeAnnouncingTheList)
{
    NotificationLog log({ YCSubscriptionLoadStartedNotification, YCSubscriptionLoadFinishedNotification });
    std::vector<std::size_t> sizesWhenFinished;
    // The observer reads the list size at the moment finish is posted, counting an absent list as
    // 0; a single 60 shows the list was complete when announced, not filled in afterwards.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(YCSubscriptionLoadFinishedNotification,
        [&](const platform::Notification&) { sizesWhenFinished.push_back(service->subscriptions() ? service->subscriptions()->size() : 0); });

    service->reload();
    // Loading is already set and the old list dropped when reload returns, before any page has
    // arrived.
    EXPECT_TRUE(service->loading());
    EXPECT_FALSE(service->loaded());
    EXPECT_FALSE(service->subscriptions());
    ASSERT_TRUE(run([&] { return service->loaded(); }));
    EXPECT_FALSE(service->loading());
    EXPECT_EQ(log.seen, (std::vector<std::string> { YCSubscriptionLoadStartedNotification, YCSubscriptionLoadFinishedNotification }));
    EXPECT_EQ(sizesWhenFinished, std::vector<std::size_t> { 60 });

    // Three pages of 24, 24 and 12.
    const auto pages = requestsTo("/feeds/api/users/default/subscriptions");
    ASSERT_EQ(pages.size(), 3u);
    // start-index counts from 1, so page n starts at 1 + 24 × (n − 1): 1, 25, 49. The first page
    // is checked only for its size.
    const std::vector<std::string> starts { "1", "25", "49" };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].query.find("max-results=24"), std::string::npos) << pages[i].query;
        if (i > 0) {
            EXPECT_NE(pages[i].query.find("start-index=" + starts[i]), std::string::npos) << pages[i].query;
        }
    }
    // In feed order: the account's own list, page by page.
    const auto names = userNames(*service->subscriptions());
    ASSERT_EQ(names.size(), 60u);
    // As many distinct names as entries shows that no page overlapped another.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 60u);
    std::vector<std::string> expected;
    server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& subscription : catalogue.account(catalogue.defaultUser())->subscriptions)
            expected.push_back(subscription.channel);
    });
    EXPECT_EQ(names, expected);
}

TEST_F(SubscriptionTest, AFailedLoadEndsWithoutAList)
{
    // Signed out, the load fails, yet loaded still turns true: it means the attempt finished, not
    // that it succeeded, and exactly one finish is posted.
    YCYouTubeSessionService::sharedService()->signOut();
    NotificationLog log({ YCSubscriptionLoadFinishedNotification });
    service->reload();
    ASSERT_TRUE(run([&] { return service->loaded(); }));
    EXPECT_FALSE(service->loading());
    EXPECT_FALSE(service->subscriptions());
    EXPECT_EQ(log.count(YCSubscriptionLoadFinishedNotification), 1);
}

TEST_F(SubscriptionTest, SubscribeAndUnsubscribeKeepTheListAndAnnounceIt)
{
    const auto channel = unsubscribedChannel();
    ASSERT_FALSE(channel.empty());
    NotificationLog log({ YCSubscriptionAddSuccessNotification, YCSubscriptionAddFailureNotification, YCSubscriptionDeleteSuccessNotification,
        YCSubscriptionDeleteFailureNotification });

    service->subscribeChannelNamed(channel);
    ASSERT_TRUE(run([&] { return log.seen.size() == 1; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionAddSuccessNotification);
    // The new entry is added at the front of the loaded list: 60 + 1 = 61.
    ASSERT_EQ(service->subscriptions()->size(), 61u);
    const auto added = service->subscriptions()->front();
    EXPECT_EQ(added->username(), channel);

    // Removed behind the list's back (another device), then subscribed again here: the
    // list already holds the channel, so nothing is added twice.
    platform::net::HttpRequest removal("DELETE", added->editURL());
    // Built by hand with the session's bearer token and the entry's etag, this delete bypasses the
    // service, so its cached list keeps the stale entry.
    removal.headers.set("Authorization", "Bearer " + YCYouTubeSessionService::sharedService()->auth()->accessToken());
    removal.headers.set("If-Match", added->etag());
    auto removed = platform::net::perform(removal);
    ASSERT_TRUE(removed && removed->isSuccess());
    service->subscribeChannelNamed(channel);
    ASSERT_TRUE(run([&] { return log.seen.size() == 2; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionAddSuccessNotification);
    EXPECT_EQ(service->subscriptions()->size(), 61u);

    // The service refuses a subscription it already has; the list stays as it is.
    service->subscribeChannelNamed(channel);
    ASSERT_TRUE(run([&] { return log.seen.size() == 3; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionAddFailureNotification);
    EXPECT_FALSE(log.userInfos.back().at("error").stringValue().empty());
    EXPECT_EQ(service->subscriptions()->size(), 61u);

    // The first entry's subscription is gone from the service: deleting it fails.
    service->ubsubscribe(added);
    // The variable added now names a subscription the server no longer has, so the delete fails
    // and the list keeps all 61 entries.
    ASSERT_TRUE(run([&] { return log.seen.size() == 4; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionDeleteFailureNotification);
    EXPECT_FALSE(log.userInfos.back().at("error").stringValue().empty());
    EXPECT_EQ(service->subscriptions()->size(), 61u);

    // Index 1 is the first of the original 60, since the added entry sits at index 0.
    const auto original = (*service->subscriptions())[1];
    service->ubsubscribe(original);
    ASSERT_TRUE(run([&] { return log.seen.size() == 5; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionDeleteSuccessNotification);
    const auto remaining = userNames(*service->subscriptions());
    EXPECT_EQ(remaining.size(), 60u);
    // The deleted channel is gone by name from the cached list: 61 − 1 = 60.
    EXPECT_EQ(std::count(remaining.begin(), remaining.end(), original->username()), 0);
}

TEST_F(SubscriptionTest, SubscribingBeforeAnyLoadLeavesTheListAbsent)
{
    // The channel is picked before the reset, because the helper needs the loaded list.
    const auto channel = unsubscribedChannel();
    // With the list reset to absent, a successful add has nothing to insert into, so the list
    // stays absent rather than becoming a one-entry list.
    service->resetForTesting();
    NotificationLog log({ YCSubscriptionAddSuccessNotification, YCSubscriptionAddFailureNotification });
    service->subscribeChannelNamed(channel);
    ASSERT_TRUE(run([&] { return !log.seen.empty(); }));
    EXPECT_EQ(log.seen, std::vector<std::string> { YCSubscriptionAddSuccessNotification });
    EXPECT_FALSE(service->subscriptions());

    // Signed out, the service refuses the write and says why.
    YCYouTubeSessionService::sharedService()->signOut();
    service->subscribeChannelNamed("somebody");
    ASSERT_TRUE(run([&] { return log.seen.size() == 2; }));
    EXPECT_EQ(log.seen.back(), YCSubscriptionAddFailureNotification);
    EXPECT_TRUE(log.userInfos.back().contains("error"));
}
