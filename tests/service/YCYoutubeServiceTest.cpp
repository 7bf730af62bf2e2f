/*
 * Drives the feed service end to end against the test server that ServiceTest provides, checking
 * both what the delegate receives and the HTTP requests the server recorded. Each test creates
 * services with YCYoutubeService::create and a RecordingDelegate, starts a load or a write, and
 * waits for the delegate's call count to grow before reading results, because answers arrive
 * asynchronously. Several services often share one delegate and are started one after another, so
 * results are read by call index. A local observer helper counts notifications, and a small
 * embedded HTTP server serves pages whose totals and malformed bodies the tests choose.
 */
#include "tests/service/ServiceTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/gdata/Namespaces.h"
#include "platform/net/HttpFetcher.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "tests/support/Wait.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"

#include <httplib.h>

#include <algorithm>

#include <thread>

using namespace kinora;
using namespace kinora::testing;
using platform::gdata::Query;

namespace {

std::string queryOf(const sim::RecordedRequest& request)
{
    return request.query;
}

// Matches whole parameter names only. The leading "&" lets the first parameter match, and the
// trailing "=" stops "v" from matching "vq": "alt=x&v=2" becomes "&alt=x&v=2", which contains
// "&v=". A parameter written without "=" is not found.
bool hasParameterNamed(const sim::RecordedRequest& request, const std::string& name)
{
    const std::string query = "&" + request.query;
    return query.find("&" + name + "=") != std::string::npos;
}

// Counts the notifications of one name while alive.
class NotificationCount {
public:
    // The observer lambda captures this and writes straight into the public fields, so the counter
    // must stay at the same address while m_token holds the registration. After several
    // notifications, sender holds only the latest one's object.
    explicit NotificationCount(const char* name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(name, [this](const platform::Notification& notification) {
            ++count;
            sender = notification.object;
        }))
    {
    }
    int count { 0 };
    const void* sender { nullptr };

private:
    platform::ObserverToken m_token;
};

class YCYoutubeServiceTest : public ServiceTest { };

} // namespace

TEST_F(YCYoutubeServiceTest, PagesThroughAListWithTheAnonymousConfiguration)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    // A new service starts with 24 entries per page and paging on. The page size set before the
    // first load is what goes out as max-results.
    EXPECT_EQ(service->pageSize(), 24);
    EXPECT_TRUE(service->paging());
    service->setPageSize(5);
    service->loadWithQuery(Query(FeedAddresses::standardFeed(FeedAddresses::StandardFeed::MostViewed, std::nullopt)));
    // A service runs one first fetch.
    service->loadWithQuery(Query(FeedAddresses::standardFeed(FeedAddresses::StandardFeed::TopRated, std::nullopt)));
    // The load runs asynchronously: loading is already true when the call returns and is false
    // again by the time the delegate has been called.
    EXPECT_TRUE(service->loading());
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    EXPECT_FALSE(service->loading());

    ASSERT_EQ(delegate->calls[0].name, "feeds");
    ASSERT_FALSE(delegate->calls[0].error) << delegate->calls[0].error->localizedDescription();
    ASSERT_TRUE(delegate->calls[0].entries);
    ASSERT_EQ(delegate->calls[0].entries->size(), 5u);
    EXPECT_EQ(service->loadCount(), 5);
    // The total is capped at 999 (see TotalCountIsCappedAndTakenFromTheFirstPage), so it must lie
    // between one page and the cap.
    const int total = service->totalCount();
    EXPECT_GT(total, 5);
    EXPECT_LE(total, 999);
    EXPECT_TRUE(service->hasMore());

    // A single request, for the most-viewed address, shows that the second loadWithQuery was
    // ignored rather than queued or substituted.
    auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feeds/api/standardfeeds/most_viewed");
    EXPECT_EQ(queryOf(requests[0]), "max-results=5");
    EXPECT_EQ(requests[0].header("GData-Version"), "2.0");
    // The anonymous configuration sends neither a developer key nor authorization.
    EXPECT_EQ(requests[0].header("X-GData-Key"), "");
    EXPECT_EQ(requests[0].header("Authorization"), "");

    // The next page is the service's own next link.
    service->loadMore();
    ASSERT_TRUE(waitForCalls(*delegate, 2));
    ASSERT_FALSE(delegate->calls[1].error);
    ASSERT_TRUE(delegate->calls[1].entries);
    ASSERT_EQ(delegate->calls[1].entries->size(), 5u);
    EXPECT_EQ(service->loadCount(), 10);
    EXPECT_EQ(service->totalCount(), total);
    requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/feeds/api/standardfeeds/most_viewed");
    // start-index counts from 1, so after five entries the next page begins at 6.
    EXPECT_TRUE(hasParameter(requests[1], "start-index=6")) << requests[1].query;
    // The second page must start with a different video, which shows it is not the first page
    // fetched again.
    EXPECT_EQ((*delegate->calls[0].entries)[0]->videoID() == (*delegate->calls[1].entries)[0]->videoID(), false);
}

TEST_F(YCYoutubeServiceTest, LastPageEndsPaging)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    service->setPageSize(50);
    // The first genre has 120 movies: three pages of 50.
    std::string genre;
    server().withCatalogue([&](const sim::Catalogue& catalogue) { genre = catalogue.genres().front().code; });
    service->loadWithQuery(Query(FeedAddresses::trendingMovies(genre)));
    // Pages of 50, 50 and 20 arrive. Each page waits for its own delegate call, and loadMore is
    // called only while hasMore is true.
    for (std::size_t page = 1; page <= 3; ++page) {
        ASSERT_TRUE(waitForCalls(*delegate, page));
        ASSERT_FALSE(delegate->calls.back().error) << delegate->calls.back().error->localizedDescription();
        if (page < 3) {
            EXPECT_TRUE(service->hasMore());
            service->loadMore();
        }
    }
    EXPECT_EQ(service->loadCount(), 120);
    EXPECT_EQ(service->totalCount(), 120);
    EXPECT_FALSE(service->hasMore());
    // sent records the request count, so the request list can prove that loadMore past the end
    // added nothing.
    const auto sent = feedRequests().size();
    service->loadMore();
    // A request would be on the fetcher (or its failure on the main loop) at once.
    EXPECT_EQ(platform::net::HttpFetcher::shared().activeCountForTesting(), 0u);
    EXPECT_FALSE(platform::RunLoop::main().hasPendingTasks());
    EXPECT_EQ(feedRequests().size(), sent);
    EXPECT_EQ(delegate->calls.size(), 3u);
    // The genre address keeps its own parameters; max-results comes after them.
    EXPECT_EQ(feedRequests()[0].query, "paid-content=false&hl=en&movie-genre=" + genre + "&max-results=50");
}

TEST_F(YCYoutubeServiceTest, QueryWithoutAddressAnswersAtOnceWithNothing)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    // An empty query answers synchronously, with no wait: first a "feed" call with no object, then
    // a "feeds" call with no entries. Neither call carries an error, and nothing reaches the
    // server.
    service->loadWithQuery(Query());
    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[0].name, "feed");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate->calls[0].object));
    EXPECT_FALSE(delegate->calls[0].error);
    EXPECT_EQ(delegate->calls[1].name, "feeds");
    EXPECT_FALSE(delegate->calls[1].entries);
    EXPECT_FALSE(delegate->calls[1].error);
    EXPECT_FALSE(service->loading());
    EXPECT_TRUE(feedRequests().empty());
}

TEST_F(YCYoutubeServiceTest, FailedPageKeepsCountsAndEndsPaging)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    // An unknown user's feed fails. The counts stay at zero and hasMore is false.
    service->loadWithQuery(Query(FeedAddresses::userFeed("no-such-user-anywhere", "uploads")));
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    EXPECT_TRUE(delegate->calls[0].error);
    EXPECT_FALSE(delegate->calls[0].entries);
    EXPECT_EQ(service->loadCount(), 0);
    EXPECT_EQ(service->totalCount(), 0);
    EXPECT_FALSE(service->hasMore());
    EXPECT_FALSE(service->loading());
}

TEST(YCYoutubeServiceConfiguration, ChoosesByAddress)
{
    // Default endpoints make the api addresses in the table count as the service's own host; the
    // other.host rows show how a different host is treated.
    ServiceEndpoints::setCurrent(ServiceEndpoints {});
    using C = YCYoutubeService::Configuration;
    const std::string api = "https://gdata.youtube.com/feeds/api/";
    // Each row is an address, authRequired, nextPage and the expected configuration. The user's
    // own feeds and a named user's uploads use the cache whatever the flags. Activity with
    // inline=true is cached only on its first page; activity without it stays anonymous. A
    // standard feed or a comment list becomes Normal only when authorization is required. On
    // another host, the user's own playlists are Normal and a named user is anonymous.
    const struct {
        std::string address;
        bool authRequired;
        bool nextPage;
        C expected;
    } cases[] = {
        { api + "standardfeeds/top_rated", false, false, C::Anonymous },
        { api + "standardfeeds/top_rated", true, false, C::Normal },
        { api + "videos/abcdefghijk/comments", false, false, C::Anonymous },
        { api + "videos/abcdefghijk/comments", true, true, C::Normal },
        { api + "users/default/newsubscriptionvideos", false, false, C::NormalWithCache },
        { api + "users/default/watch_later?orderby=reversedPosition", false, false, C::NormalWithCache },
        { api + "users/someone/uploads", false, false, C::NormalWithCache },
        { api + "users/someone/uploads?start-index=25", false, true, C::NormalWithCache },
        { api + "events?author=someone&inline=true", true, false, C::NormalWithCache },
        // Later activity pages are not cached.
        { api + "events?author=someone&inline=true&start-index=25", true, true, C::Normal },
        { api + "events?author=someone", false, true, C::Anonymous },
        { "http://other.host/feeds/api/users/default/playlists", false, false, C::Normal },
        { "http://other.host/feeds/api/users/someone", false, false, C::Anonymous },
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCYoutubeService::configurationForAddress(c.address, c.authRequired, c.nextPage), c.expected) << c.address;
}

TEST_F(YCYoutubeServiceTest, HeadersFollowTheConfiguration)
{
    // Signing in gives the normal and cached configurations a token to send.
    signIn();
    auto delegate = std::make_shared<RecordingDelegate>();
    // The user's own feed: developer key and authorization, with the response cache.
    auto own = YCYoutubeService::create(delegate);
    own->setPageSize(50);
    // watchLater is built once and reused for the revalidation at the end, so both loads send the
    // same address and parameters.
    Query watchLater(FeedAddresses::myFeed("watch_later"));
    watchLater.setParameter("orderby", "reversedPosition");
    own->loadWithQuery(watchLater);
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    ASSERT_FALSE(delegate->calls[0].error) << delegate->calls[0].error->localizedDescription();
    // A list with authRequired but no user feed: the normal configuration.
    auto comments = YCYoutubeService::create(delegate);
    comments->setAuthRequired(true);
    comments->loadWithQuery(Query(FeedAddresses::comments(firstVideoID())));
    ASSERT_TRUE(waitForCalls(*delegate, 2));
    // A public list: anonymous.
    auto related = YCYoutubeService::create(delegate);
    related->loadWithQuery(Query(FeedAddresses::relatedVideos(firstVideoID())));
    ASSERT_TRUE(waitForCalls(*delegate, 3));

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string key = std::string("key=") + YCYoutubeService::developerKey();
    // The header value is "key=" followed by the 98-character developer key.
    EXPECT_EQ(key.size(), 4u + 98u);
    EXPECT_EQ(requests[0].path, "/feeds/api/users/default/watch_later");
    // Parameters already on the address come first, then max-results.
    EXPECT_EQ(requests[0].query, "orderby=reversedPosition&max-results=50");
    EXPECT_EQ(requests[0].header("X-GData-Key"), key);
    EXPECT_EQ(requests[0].header("Authorization").rfind("Bearer ", 0), 0u);
    EXPECT_EQ(requests[1].header("X-GData-Key"), key);
    EXPECT_EQ(requests[1].header("Authorization").rfind("Bearer ", 0), 0u);
    EXPECT_EQ(requests[2].header("X-GData-Key"), "");
    EXPECT_EQ(requests[2].header("Authorization"), "");
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("GData-Version"), "2.0");
        // None of these parameter names may appear on any of the three requests, whatever the
        // configuration.
        for (const char* refused : { "safeSearch", "restriction", "alt", "v", "strict" })
            EXPECT_FALSE(hasParameterNamed(request, refused)) << request.query;
    }
    // The cached configuration revalidates the user's feed with its entity tag.
    auto again = YCYoutubeService::create(delegate);
    again->setPageSize(50);
    again->loadWithQuery(watchLater);
    ASSERT_TRUE(waitForCalls(*delegate, 4));
    EXPECT_FALSE(delegate->calls[3].error);
    ASSERT_TRUE(delegate->calls[3].entries);
    ASSERT_TRUE(delegate->calls[0].entries);
    // The first load's entity tag goes out again as If-None-Match, and the delegate still gets the
    // same number of entries.
    EXPECT_EQ(delegate->calls[3].entries->size(), delegate->calls[0].entries->size());
    EXPECT_NE(feedRequests().back().header("If-None-Match"), "");
}

TEST_F(YCYoutubeServiceTest, SingleVideoAndProfile)
{
    signIn();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto video = YCYoutubeService::create(delegate);
    video->fetchSingleVideo(firstVideoID());
    // Unlike loadWithQuery, fetchSingleVideo sets no query; its answer arrives as a single "feed"
    // entry.
    EXPECT_FALSE(video->query());
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    ASSERT_EQ(delegate->calls[0].name, "feed");
    ASSERT_FALSE(delegate->calls[0].error);
    ASSERT_TRUE(delegate->entry(0));
    EXPECT_EQ(YCFeedStringGenerator::videoIdOfVideo(*delegate->entry(0)), firstVideoID());

    auto profile = YCYoutubeService::create(delegate);
    profile->fetchUserProfile();
    ASSERT_TRUE(waitForCalls(*delegate, 2));
    ASSERT_FALSE(delegate->calls[1].error) << delegate->calls[1].error->localizedDescription();
    ASSERT_TRUE(delegate->entry(1));
    // The profile request asks for users/default, and the returned entry names the server's
    // default user.
    EXPECT_EQ(delegate->entry(1)->username(), server().defaultUser());

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 2u);
    // One video comes from the anonymous configuration; the profile is the user's own.
    EXPECT_EQ(requests[0].path, "/feeds/api/videos/" + firstVideoID());
    // Neither request has a query string, so single-entry fetches get no max-results.
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[0].header("X-GData-Key"), "");
    EXPECT_EQ(requests[1].path, "/feeds/api/users/default");
    EXPECT_EQ(requests[1].query, "");
    EXPECT_NE(requests[1].header("Authorization"), "");
}

TEST_F(YCYoutubeServiceTest, WritesPostTheirBodiesAndNotify)
{
    signIn();
    auto delegate = std::make_shared<RecordingDelegate>();
    // The video to comment on and rate, as the service sends it.
    auto fetch = YCYoutubeService::create(delegate);
    fetch->fetchSingleVideo(firstVideoID());
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    const auto video = delegate->entry(0);
    ASSERT_TRUE(video);

    NotificationCount inserts(KNYoutubeServiceDidInsertEntryNotification);
    NotificationCount subscriptionInserts(KNYoutubeServiceDidInsertEntrySubscriptionNotification);
    // Clearing after the video fetch leaves exactly the eight writes in feedRequests, in the order
    // they start below.
    server().clearRequests();

    auto comment = YCYoutubeService::create(delegate);
    // The markup characters must be escaped in the XML body (see the first expected row), while
    // entryToInsert keeps the text raw.
    comment->addComment("First & <best>", *video, nullptr);
    ASSERT_TRUE(waitForCalls(*delegate, 2));
    ASSERT_FALSE(delegate->calls[1].error) << delegate->calls[1].error->localizedDescription();
    const auto posted = delegate->entry(1);
    ASSERT_TRUE(posted);
    // A write answers with an Object result, and the insert notification names the service that
    // posted it as its sender.
    EXPECT_EQ(comment->resultType(), YCYoutubeService::Object);
    EXPECT_EQ(comment->entryToInsert()->content(), "First & <best>");
    EXPECT_EQ(inserts.count, 1);
    EXPECT_EQ(inserts.sender, comment.get());

    // A reply links to the comment replied to; a target without ":comment:" gets a plain comment.
    auto reply = YCYoutubeService::create(delegate);
    // Passing the posted comment as the target makes the body carry an in-reply-to link to that
    // comment's address.
    reply->addComment("Reply", *video, posted.get());
    ASSERT_TRUE(waitForCalls(*delegate, 3));
    ASSERT_FALSE(delegate->calls[2].error) << delegate->calls[2].error->localizedDescription();
    // This identifier is a video tag, so the target is not treated as a comment and a plain
    // comment goes out (the third expected row has no in-reply-to).
    platform::gdata::Entry notAComment(platform::gdata::EntryKind::Comment);
    notAComment.setIdentifier("tag:youtube.com,2008:video:" + firstVideoID());
    auto plain = YCYoutubeService::create(delegate);
    plain->addComment("Plain", *video, &notAComment);
    ASSERT_TRUE(waitForCalls(*delegate, 4));

    auto like = YCYoutubeService::create(delegate);
    like->rate(true, *video);
    ASSERT_TRUE(waitForCalls(*delegate, 5));
    auto dislike = YCYoutubeService::create(delegate);
    dislike->rate(false, *video);
    ASSERT_TRUE(waitForCalls(*delegate, 6));
    auto playlist = YCYoutubeService::create(delegate);
    playlist->addPlaylistWithTitle("Road trip");
    ASSERT_TRUE(waitForCalls(*delegate, 7));
    // A video not yet among the favorites and a channel not yet subscribed to.
    std::string newFavorite;
    std::string channel;
    // Picks the first catalogue video not yet among the favorites and the first other user not yet
    // subscribed to, so both inserts add new items.
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        const auto* account = catalogue.account(catalogue.defaultUser());
        for (const auto& candidate : catalogue.videos()) {
            if (std::none_of(account->favorites.begin(), account->favorites.end(), [&](const auto& item) { return item.videoId == candidate.id; })) {
                newFavorite = candidate.id;
                break;
            }
        }
        for (const auto& user : catalogue.users()) {
            if (user.id != catalogue.defaultUser()
                && std::none_of(account->subscriptions.begin(), account->subscriptions.end(), [&](const auto& s) { return s.channel == user.id; })) {
                channel = user.id;
                break;
            }
        }
    });
    ASSERT_FALSE(newFavorite.empty());
    ASSERT_FALSE(channel.empty());
    auto favorite = YCYoutubeService::create(delegate);
    favorite->insertFeedEntry(YCYoutubeService::videoEntryToAdd(newFavorite), FeedAddresses::myFeed("favorites"));
    ASSERT_TRUE(waitForCalls(*delegate, 8));
    auto subscribe = YCYoutubeService::create(delegate);
    subscribe->insertFeedEntry(YCYoutubeService::subscriptionEntry(channel), FeedAddresses::myFeed("subscriptions"));
    ASSERT_TRUE(waitForCalls(*delegate, 9));
    // Calls 1 and 2 were checked above. Calls 3 to 8 are the plain comment, the two ratings, the
    // playlist, the favorite and the subscription.
    for (std::size_t i = 3; i < 9; ++i)
        EXPECT_FALSE(delegate->calls[i].error) << i << ": " << delegate->calls[i].error->localizedDescription();
    // All eight writes post the insert notification, ratings included; only the subscription also
    // posts the subscription variant.
    EXPECT_EQ(inserts.count, 8);
    EXPECT_EQ(subscriptionInserts.count, 1);
    EXPECT_EQ(subscriptionInserts.sender, subscribe.get());

    const auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 8u);
    const std::string videoPath = "/feeds/api/videos/" + firstVideoID();
    // The rows follow the order of the writes. The like row must lack "dislike", because searching
    // for "like" alone would also match a dislike body.
    const struct {
        std::string path;
        std::vector<std::string> bodyHas;
        std::vector<std::string> bodyLacks;
    } expected[] = {
        { videoPath + "/comments", { "#comment", "First &amp; &lt;best&gt;" }, { "in-reply-to" } },
        { videoPath + "/comments", { "#comment", "Reply", "#in-reply-to", videoPath + "/comments/" + posted->commentID(), "application/atom+xml" }, {} },
        { videoPath + "/comments", { "#comment", "Plain" }, { "in-reply-to" } },
        { videoPath + "/ratings", { "#rating", "like" }, { "dislike" } },
        { videoPath + "/ratings", { "#rating", "dislike" }, {} },
        { "/feeds/api/users/default/playlists", { "#playlist", "Road trip" }, {} },
        { "/feeds/api/users/default/favorites", { "#video", newFavorite, "videoid" }, {} },
        { "/feeds/api/users/default/subscriptions", { "#subscription", channel, "username" }, {} },
    };
    // Every write must be an authorized POST of an Atom entry with a UTF-8 content type, carrying
    // both the key and the authorization headers.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, expected[i].path) << i;
        EXPECT_EQ(request.header("Content-Type"), "application/atom+xml; charset=utf-8");
        EXPECT_EQ(request.header("Accept"), "application/atom+xml, text/xml");
        EXPECT_EQ(request.header("GData-Version"), "2.0");
        EXPECT_NE(request.header("X-GData-Key"), "");
        EXPECT_NE(request.header("Authorization"), "");
        for (const auto& part : expected[i].bodyHas)
            EXPECT_NE(request.body.find(part), std::string::npos) << i << " lacks " << part << ": " << request.body;
        for (const auto& part : expected[i].bodyLacks)
            EXPECT_EQ(request.body.find(part), std::string::npos) << i << " has " << part;
    }
    EXPECT_FALSE(posted->commentID().empty());
}

TEST_F(YCYoutubeServiceTest, DeletesWithTheEntityTagAndNotifiesEvenOnFailure)
{
    signIn();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto list = YCYoutubeService::create(delegate);
    list->loadWithQuery(Query(FeedAddresses::myFeed("subscriptions")));
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    ASSERT_FALSE(delegate->calls[0].error);
    ASSERT_TRUE(delegate->calls[0].entries);
    ASSERT_FALSE(delegate->calls[0].entries->empty());
    // The first of the user's subscriptions is the entry to delete; its edit link and entity tag
    // come from the server's answer.
    const auto subscription = delegate->calls[0].entries->front();
    ASSERT_TRUE(subscription->isSubscription());

    NotificationCount deletes(KNYoutubeServiceDidDeleteEntryNotification);
    NotificationCount subscriptionDeletes(KNYoutubeServiceDidDeleteEntrySubscriptionNotification);
    server().clearRequests();
    auto remove = YCYoutubeService::create(delegate);
    remove->deleteFeedEntry(subscription);
    ASSERT_TRUE(waitForCalls(*delegate, 2));
    EXPECT_EQ(delegate->calls[1].name, "delete");
    EXPECT_FALSE(delegate->calls[1].error) << delegate->calls[1].error->localizedDescription();
    EXPECT_EQ(remove->resultType(), YCYoutubeService::Delete);
    EXPECT_EQ(deletes.count, 1);
    EXPECT_EQ(subscriptionDeletes.count, 1);
    auto requests = feedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "DELETE");
    // The DELETE goes to the entry's own edit link, taken relative to the server base, and sends
    // the entry's entity tag as If-Match.
    EXPECT_EQ(server().baseUrl() + requests[0].path, subscription->editURL());
    EXPECT_EQ(requests[0].header("If-Match"), subscription->etag());

    // A stale entity tag fails; the notifications still go out.
    auto stale = std::make_shared<platform::gdata::Entry>(*subscription);
    stale->setETag("W/\"stale\"");
    auto again = YCYoutubeService::create(delegate);
    again->deleteFeedEntry(stale);
    ASSERT_TRUE(waitForCalls(*delegate, 3));
    EXPECT_TRUE(delegate->calls[2].error);
    EXPECT_EQ(deletes.count, 2);
    EXPECT_EQ(subscriptionDeletes.count, 2);
}

TEST_F(YCYoutubeServiceTest, WritesWithNowhereToGoFailInsteadOfCrashing)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    NotificationCount inserts(KNYoutubeServiceDidInsertEntryNotification);
    NotificationCount deletes(KNYoutubeServiceDidDeleteEntryNotification);
    // A bare video entry has no comments or ratings address. Each write must report an error to
    // the delegate and send nothing to the server, yet still post its notification: two inserts
    // for the comment and the rating, and one delete.
    const platform::gdata::Entry videoWithoutFeeds(platform::gdata::EntryKind::Video);
    auto comment = YCYoutubeService::create(delegate);
    comment->addComment("text", videoWithoutFeeds, nullptr);
    auto rating = YCYoutubeService::create(delegate);
    rating->rate(true, videoWithoutFeeds);
    auto remove = YCYoutubeService::create(delegate);
    remove->deleteFeedEntry(std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::Video));
    ASSERT_TRUE(waitForCalls(*delegate, 3));
    for (const auto& call : delegate->calls)
        EXPECT_TRUE(call.error) << call.name;
    EXPECT_EQ(inserts.count, 2);
    EXPECT_EQ(deletes.count, 1);
    EXPECT_TRUE(feedRequests().empty());
}

TEST_F(YCYoutubeServiceTest, ExpiredSessionSignsOutOnlyWhenSignedIn)
{
    for (const bool signedIn : { true, false }) {
        SCOPED_TRACE(signedIn);
        // Each round starts from fresh shared services, so the cached configuration is built again
        // with the new sign-in.
        YCYoutubeService::resetSharedServicesForTesting();
        signIn();
        const std::string token = std::static_pointer_cast<platform::gdata::BearerTokenAuthorizer>(session->storedAuthorizer)->accessToken();
        // The server now refuses the session's stored token, so the next authorized request fails.
        server().expireAccessToken(token);
        session->signOuts = 0;
        // The configuration takes the authorization while signed in; the session may
        // report signed out by the time the answer comes.
        YCYoutubeService::gDataServiceWithCache();
        // Changing signedIn after the configuration exists is the only difference between the two
        // rounds.
        session->signedIn = signedIn;

        auto delegate = std::make_shared<RecordingDelegate>();
        auto service = YCYoutubeService::create(delegate);
        // The favorites feed is the user's own feed, which the address table maps to the cached
        // configuration built above.
        service->loadWithQuery(Query(FeedAddresses::myFeed("favorites")));
        ASSERT_TRUE(waitForCalls(*delegate, 1));
        ASSERT_TRUE(delegate->calls[0].error);
        const auto& error = *delegate->calls[0].error;
        // While signed in, the failure becomes a 400 error whose domain is the expiry message,
        // with empty userInfo, and the session signs out once. Otherwise the server's 401 comes
        // through with its JSON body, and no sign-out happens.
        if (signedIn) {
            EXPECT_EQ(error.domain(), "The session seems expired.");
            EXPECT_EQ(error.code(), 400);
            EXPECT_TRUE(error.userInfo().empty());
            EXPECT_EQ(session->signOuts, 1);
        } else {
            EXPECT_EQ(error.code(), 401);
            EXPECT_EQ(platform::Value(error.userInfo())["json"]["error"].stringValue(), "invalid_grant");
            EXPECT_EQ(session->signOuts, 0);
        }
    }
}

TEST_F(YCYoutubeServiceTest, AnswerForAGoneDelegateIsDropped)
{
    signIn();
    NotificationCount inserts(KNYoutubeServiceDidInsertEntryNotification);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto list = YCYoutubeService::create(delegate);
    list->loadWithQuery(Query(FeedAddresses::relatedVideos(firstVideoID())));
    auto playlist = YCYoutubeService::create(delegate);
    playlist->addPlaylistWithTitle("Unseen");
    // The owner lets go of both services and its delegate.
    std::weak_ptr<YCYoutubeService> weakList = list;
    list.reset();
    playlist.reset();
    delegate.reset();
    // The playlist write still reaches the server and posts its notification, though the test no
    // longer holds its service.
    ASSERT_TRUE(waitFor([&] { return inserts.count == 1; }));
    EXPECT_TRUE(waitFor([&] { return weakList.expired(); }));
}

// A loopback server with canned feed pages, for totals the stand-in never reports.
class CannedFeedServer {
public:
    CannedFeedServer()
    {
        // The number in the path is the total the first page reports. A first page, one without
        // start-index, also links to start-index=2. That second page reports 5 and has no next
        // link, so paging ends after two pages of one entry each.
        m_server.Get(R"(/feeds/api/canned/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string total = request.matches[1];
            const bool first = !request.has_param("start-index");
            std::string body = "<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
                               "xmlns:openSearch='http://a9.com/-/spec/opensearch/1.1/'><title>canned</title><openSearch:totalResults>"
                + (first ? total : std::string("5")) + "</openSearch:totalResults>";
            if (first)
                body += "<link rel='next' type='application/atom+xml' href='" + baseUrl() + request.path + "?start-index=2'/>";
            body += "<entry><id>a</id><title>one</title></entry></feed>";
            response.set_content(body, "application/atom+xml");
        });
        // Broken answers: an HTML error page with status 200, a cut-off document, absurd numbers.
        m_server.Get(R"(/feeds/api/broken/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            // kind picks the body. "html" answers with status 200 and a text/html page,
            // "truncated" stops in the middle of an element, and any other kind gets the absurd
            // values.
            const std::string kind = request.matches[1];
            std::string body;
            if (kind == "html") {
                body = "<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>";
                response.set_content(body, "text/html");
                return;
            }
            if (kind == "truncated")
                body = "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom'><entry><title>cut";
            else
                body = "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom' xmlns:openSearch='http://a9.com/-/spec/opensearch/1.1/'"
                       " xmlns:media='http://search.yahoo.com/mrss/' xmlns:yt='http://gdata.youtube.com/schemas/2007'>"
                       "<openSearch:totalResults>99999999999999999999999</openSearch:totalResults>"
                       "<entry><title>odd</title><media:group><yt:videoid>abcdefghijk</yt:videoid><yt:duration seconds='-40'/>"
                       "<media:thumbnail url='http://i/a.jpg' width='-5'/></media:group><yt:statistics viewCount='1e99'/></entry></feed>";
            response.set_content(body, "application/atom+xml");
        });
        // One request per connection, so stopping never waits for an idle keep-alive.
        m_server.set_keep_alive_max_count(1);
        // Binding to a free loopback port before the listener thread starts makes the port
        // available to baseUrl at once. The constructor then waits until the server is listening.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        EXPECT_TRUE(waitUntil([this] { return m_server.is_running(); })) << "the canned server never started";
    }
    ~CannedFeedServer()
    {
        // stop ends listen_after_bind on the server thread, and the join must finish before the
        // members it uses are destroyed.
        m_server.stop();
        m_thread.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    int m_port { 0 };
    std::thread m_thread;
};

TEST_F(YCYoutubeServiceTest, TotalCountIsCappedAndTakenFromTheFirstPage)
{
    CannedFeedServer canned;
    // Points the service endpoints at the canned server's base address.
    ASSERT_TRUE(ServiceEndpoints::configure(canned.baseUrl()));
    const struct {
        int reported;
        int total;
    } cases[] = { { 1523, 999 }, { 1000, 999 }, { 999, 999 }, { 998, 998 }, { 0, 0 } };
    for (const auto& c : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto service = YCYoutubeService::create(delegate);
        service->loadWithQuery(Query(canned.baseUrl() + "/feeds/api/canned/" + std::to_string(c.reported)));
        ASSERT_TRUE(waitForCalls(*delegate, 1));
        ASSERT_FALSE(delegate->calls[0].error) << delegate->calls[0].error->localizedDescription();
        EXPECT_EQ(service->totalCount(), c.total) << c.reported;
        ASSERT_TRUE(service->hasMore());
        service->loadMore();
        ASSERT_TRUE(waitForCalls(*delegate, 2));
        // The second page reports 5: a total from the first page stays.
        EXPECT_EQ(service->totalCount(), c.total == 0 ? 5 : c.total) << c.reported;
        EXPECT_EQ(service->loadCount(), 2);
        EXPECT_FALSE(service->hasMore());
    }
}

TEST_F(YCYoutubeServiceTest, BrokenAnswersGiveErrorsOrEmptyValues)
{
    CannedFeedServer canned;
    ASSERT_TRUE(ServiceEndpoints::configure(canned.baseUrl()));
    // An HTML page with status 200 and a cut-off document must both end as errors with no entries
    // and nothing to page through.
    for (const char* kind : { "html", "truncated" }) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto service = YCYoutubeService::create(delegate);
        service->loadWithQuery(Query(canned.baseUrl() + "/feeds/api/broken/" + kind));
        ASSERT_TRUE(waitForCalls(*delegate, 1));
        EXPECT_TRUE(delegate->calls[0].error) << kind;
        EXPECT_FALSE(delegate->calls[0].entries) << kind;
        EXPECT_FALSE(service->hasMore());
        EXPECT_EQ(service->loadCount(), 0);
    }

    auto delegate = std::make_shared<RecordingDelegate>();
    auto service = YCYoutubeService::create(delegate);
    // The absurd page still parses. A total too large for an int becomes 0, a negative duration
    // shows as 00:00, a view count of 1e99 shows as 0 in the localized wording, and the thumbnail
    // keeps its URL despite its negative width.
    service->loadWithQuery(Query(canned.baseUrl() + "/feeds/api/broken/absurd"));
    ASSERT_TRUE(waitForCalls(*delegate, 1));
    ASSERT_FALSE(delegate->calls[0].error) << delegate->calls[0].error->localizedDescription();
    ASSERT_TRUE(delegate->calls[0].entries);
    ASSERT_EQ(delegate->calls[0].entries->size(), 1u);
    EXPECT_EQ(service->totalCount(), 0);
    const auto& video = *delegate->calls[0].entries->front();
    EXPECT_EQ(YCFeedStringGenerator::durationOfVideo(video), "00:00");
    EXPECT_EQ(YCFeedStringGenerator::viewCountOfVideo(video), platform::formatPlaceholders(platform::LanguageSwitcher::shared().localizedString("Number_Views"), { "0" }));
    EXPECT_EQ(YCFeedStringGenerator::thumbnailUrlOfVideo(video), "http://i/a.jpg");
}
