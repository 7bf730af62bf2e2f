/*
 * Exercises GDataService against the test server: the headers each configuration sends, entity-tag
 * revalidation when caching is on, POST and DELETE requests, how failures become errors,
 * cancellation, query building and an address filter. The fixture makes an HttpFetcher in SetUp
 * and frees it before the base class tears down. wait() turns each asynchronous call into a result
 * by running until its completion fires. Every check on what went over the wire reads the server's
 * record of requests through lastRequest().
 */
#include "GDataTestSupport.h"

#include "platform/gdata/AtomParser.h"
#include "platform/gdata/GDataError.h"
#include "platform/gdata/GDataService.h"
#include "platform/gdata/Namespaces.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpFetcher.h"
#include "tests/support/Wait.h"

#include <chrono>
#include <optional>

namespace platform::gdata::testing {
namespace {

class GDataServiceTest : public GDataTest {
protected:
    void SetUp() override
    {
        GDataTest::SetUp();
        fetcher = std::make_unique<net::HttpFetcher>(net::HttpFetcher::Options { 2, net::RetryPolicy::immediate(3) });
    }
    void TearDown() override
    {
        // The fetcher goes first so its work ends while the state set up by GDataTest still
        // exists.
        fetcher.reset();
        GDataTest::TearDown();
    }

    // A non-empty token installs a BearerTokenAuthorizer; an empty one leaves the service signed
    // out. The user agent is fixed so the header test can compare it.
    std::shared_ptr<GDataService> makeService(std::string key = {}, bool cache = false, std::string token = {})
    {
        auto service = GDataService::create(GDataService::Configuration { std::move(key), cache, true, "KinoraTest/1.0" }, fetcher.get());
        if (!token.empty())
            service->setAuthorizer(std::make_shared<BearerTokenAuthorizer>(token));
        return service;
    }

    // Stores the result from the completion and waits until it arrives. If it never does, the
    // failed EXPECT is recorded and a made-up Error is returned, so the caller's ok() check fails
    // instead of reading an empty optional.
    template<typename T, typename Start>
    Result<T> wait(Start start)
    {
        std::optional<Result<T>> outcome;
        start([&](Result<T> result) { outcome.emplace(std::move(result)); });
        EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
        if (!outcome)
            return Error("test", -1, "no completion");
        return std::move(*outcome);
    }

    Result<std::shared_ptr<Feed>> feed(GDataService& service, const std::string& address)
    {
        return wait<std::shared_ptr<Feed>>([&](auto done) { service.fetchFeed(address, done); });
    }
    Result<std::shared_ptr<Entry>> insert(GDataService& service, const Entry& entry, const std::string& address)
    {
        return wait<std::shared_ptr<Entry>>([&](auto done) { service.insertEntry(entry, address, done); });
    }
    Status remove(GDataService& service, const Entry& entry)
    {
        return wait<Success>([&](auto done) { service.deleteEntry(entry, done); });
    }

    // Falls back to a default-constructed request when nothing was recorded, so callers never read
    // past the end of an empty list.
    sim::RecordedRequest lastRequest() const
    {
        const auto requests = server().requests();
        return requests.empty() ? sim::RecordedRequest {} : requests.back();
    }

    std::unique_ptr<net::HttpFetcher> fetcher;
};

TEST_F(GDataServiceTest, HeadersFollowTheConfiguration)
{
    const std::string token = server().issueAccessToken();
    struct Case {
        const char* name;
        std::string key;
        std::string token;
    };
    // Key and token, key only, neither. Where the key or token is empty, the expected header value
    // is the empty string.
    const Case cases[] = {
        { "normal", "DEVKEY", token },
        { "normal signed out", "DEVKEY", "" },
        { "anonymous", "", "" },
    };
    for (const auto& testCase : cases) {
        auto service = makeService(testCase.key, false, testCase.token);
        auto result = feed(*service, url("/feeds/api/standardfeeds/top_rated?max-results=3"));
        ASSERT_TRUE(result.ok()) << testCase.name;
        const auto request = lastRequest();
        EXPECT_EQ(request.header("GData-Version"), "2.0") << testCase.name;
        EXPECT_EQ(request.header("X-GData-Key"), testCase.key.empty() ? "" : "key=" + testCase.key) << testCase.name;
        EXPECT_EQ(request.header("Authorization"), testCase.token.empty() ? "" : "Bearer " + testCase.token) << testCase.name;
        EXPECT_EQ(request.header("User-Agent"), "KinoraTest/1.0") << testCase.name;
        // The address's own query must reach the server unchanged.
        EXPECT_EQ(request.query, "max-results=3") << testCase.name;
    }
}

TEST_F(GDataServiceTest, CachedConfigurationRevalidatesWithTheEntityTag)
{
    const std::string address = url("/feeds/api/standardfeeds/most_recent?max-results=4");
    auto cached = makeService("KEY", true);
    auto first = feed(*cached, address);
    ASSERT_TRUE(first.ok());
    // Nothing is stored yet, so the first fetch sends no If-None-Match.
    EXPECT_TRUE(lastRequest().header("If-None-Match").empty());

    // What the service answers to that tag: 304, so the second page comes from the copy.
    net::HttpRequest probe = net::HttpRequest::get(address);
    // A request made outside the service reads the feed's ETag and confirms that the server
    // answers 304 when that tag is sent back.
    auto direct = net::perform(probe);
    ASSERT_TRUE(direct.ok());
    const std::string etag = direct->headers.value("ETag");
    probe.headers.set("If-None-Match", etag);
    auto revalidated = net::perform(probe);
    ASSERT_TRUE(revalidated.ok());
    EXPECT_EQ(revalidated->status, 304);

    auto second = feed(*cached, address);
    ASSERT_TRUE(second.ok()) << second.error().localizedDescription();
    // The second fetch sends the kept tag and, given the 304, rebuilds the same four entries in
    // the same order from the stored copy.
    EXPECT_EQ(lastRequest().header("If-None-Match"), etag);
    ASSERT_EQ((*second)->entries().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ((*second)->entries()[i]->videoID(), (*first)->entries()[i]->videoID());

    // Off: no tag is sent, and nothing is kept.
    auto plain = makeService("KEY", false);
    ASSERT_TRUE(feed(*plain, address).ok());
    ASSERT_TRUE(feed(*plain, address).ok());
    EXPECT_TRUE(lastRequest().header("If-None-Match").empty());
    // Turning caching off on a service that already holds a copy also stops the tag from being
    // sent.
    cached->setShouldCacheResponseData(false);
    ASSERT_TRUE(feed(*cached, address).ok());
    EXPECT_TRUE(lastRequest().header("If-None-Match").empty());
}

TEST_F(GDataServiceTest, PostedBodiesAreAcceptedByTheService)
{
    const std::string me = defaultUser();
    const std::string token = server().issueAccessToken();
    std::string video, commentId, playlistId;
    // Takes the first video that has comments, with its first comment for the reply, and the
    // default user's first playlist.
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& candidate : catalogue.videos()) {
            if (!catalogue.comments(candidate.id).empty() && video.empty()) {
                video = candidate.id;
                commentId = catalogue.comments(candidate.id).front().id;
            }
        }
        playlistId = catalogue.account(me)->playlists.front();
        (void)catalogue;
    });
    std::string otherUser;
    // Finds a user who is not the default user and whom the default user does not already
    // subscribe to.
    server().withCatalogue([&](const sim::Catalogue& catalogue) {
        const auto* account = catalogue.account(me);
        for (const auto& user : catalogue.users()) {
            bool subscribed = user.id == me;
            for (const auto& subscription : account->subscriptions)
                subscribed = subscribed || subscription.channel == user.id;
            if (!subscribed && otherUser.empty())
                otherUser = user.id;
        }
    });

    Entry comment(EntryKind::Comment);
    comment.setContent("Nice <b>video</b> & \"thanks\"");
    Entry reply(EntryKind::Comment);
    reply.setContent("I agree");
    // The reply points at an existing comment on the same video.
    reply.addLink(Link { kInReplyToRel, "application/atom+xml", url("/feeds/api/videos/" + video + "/comments/" + commentId), nullptr });
    Entry like(EntryKind::Rating);
    like.setRatingValue("like");
    Entry playlist(EntryKind::Playlist);
    playlist.setTitle("Road trip");
    Entry favorite(EntryKind::Video);
    favorite.setVideoID(video);
    Entry subscription(EntryKind::Subscription);
    subscription.setUsername(otherUser);

    struct Case {
        const char* name;
        const Entry& entry;
        std::string address;
        EntryKind answered;
    };
    // Each case gives the entry, the feed it is posted to and the kind the answer parses as. A new
    // playlist comes back as PlaylistLink, and the one favorite entry is posted to three different
    // feeds.
    const Case cases[] = {
        { "comment", comment, url("/feeds/api/videos/" + video + "/comments"), EntryKind::Comment },
        { "reply", reply, url("/feeds/api/videos/" + video + "/comments"), EntryKind::Comment },
        { "rating", like, url("/feeds/api/videos/" + video + "/ratings"), EntryKind::Rating },
        { "new playlist", playlist, url("/feeds/api/users/default/playlists"), EntryKind::PlaylistLink },
        { "favorite", favorite, url("/feeds/api/users/default/favorites"), EntryKind::Video },
        { "watch later", favorite, url("/feeds/api/users/default/watch_later"), EntryKind::Video },
        { "into a playlist", favorite, url("/feeds/api/playlists/" + playlistId), EntryKind::Video },
        { "subscribe", subscription, url("/feeds/api/users/default/subscriptions"), EntryKind::Subscription },
    };
    auto service = makeService("KEY", false, token);
    for (const auto& testCase : cases) {
        auto created = insert(*service, testCase.entry, testCase.address);
        ASSERT_TRUE(created.ok()) << testCase.name << ": " << created.error().localizedDescription();
        EXPECT_EQ((*created)->kind(), testCase.answered) << testCase.name;
        const auto request = lastRequest();
        EXPECT_EQ(request.method, "POST") << testCase.name;
        EXPECT_EQ(request.header("Content-Type"), "application/atom+xml; charset=utf-8") << testCase.name;
        EXPECT_EQ(request.header("Accept"), "application/atom+xml, text/xml") << testCase.name;
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token) << testCase.name;
        // The body must carry the kind term of the entry posted.
        EXPECT_NE(request.body.find(kindTerm(testCase.entry.kind())), std::string::npos) << testCase.name;
    }
}

TEST_F(GDataServiceTest, DeleteSendsTheEntityTagAndReportsAMismatch)
{
    const std::string token = server().issueAccessToken();
    auto service = makeService("KEY", false, token);
    auto favorites = feed(*service, url("/feeds/api/users/default/favorites?max-results=2"));
    ASSERT_TRUE(favorites.ok());
    ASSERT_EQ((*favorites)->entries().size(), 2u);

    const Entry& first = *(*favorites)->entries()[0];
    // The DELETE goes to the edit address taken from the feed, so the address must be present.
    ASSERT_FALSE(first.editURL().empty());
    EXPECT_TRUE(remove(*service, first).ok());
    const auto request = lastRequest();
    EXPECT_EQ(request.method, "DELETE");
    // The entry's etag is sent as If-Match so the server can refuse to delete a changed entry.
    EXPECT_EQ(request.header("If-Match"), first.etag());

    Entry stale = *(*favorites)->entries()[1];
    // The server never issued this tag, so it refuses with 412, which surfaces as an HTTP status
    // error with that code.
    stale.setETag("W/\"stale.\"");
    auto refused = remove(*service, stale);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(net::isHttpStatusError(refused.error()));
    EXPECT_EQ(refused.error().code(), 412);

    bool answered = false;
    // A freshly made entry has no edit address from a feed, so the delete fails in the request
    // domain and no request is sent.
    service->deleteEntry(Entry(EntryKind::Video), [&](Status status) {
        answered = true;
        EXPECT_EQ(status.error().domain(), kRequestErrorDomain);
    });
    EXPECT_FALSE(answered); // never inside the call
    loop->runUntilIdle();
    EXPECT_TRUE(answered);
}

TEST_F(GDataServiceTest, ErrorsCarryStatusJsonOrParseFailure)
{
    const std::string token = server().issueAccessToken();
    // An expired token makes the server answer 401 with a JSON body, and errorJson reads that body
    // from the error.
    server().expireAccessToken(token);
    auto expired = feed(*makeService("KEY", true, token), url("/feeds/api/users/default/favorites"));
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error().code(), 401);
    EXPECT_EQ(net::errorJson(expired.error())["error"].stringValue(), "invalid_grant");

    // A service without authorization also gets 401, but no JSON body.
    auto unsigned_ = feed(*makeService("KEY"), url("/feeds/api/users/default/favorites"));
    ASSERT_FALSE(unsigned_.ok());
    EXPECT_EQ(unsigned_.error().code(), 401);
    EXPECT_TRUE(net::errorJson(unsigned_.error()).isNone());

    auto anonymous = makeService();
    // The 404's description carries the message from the server's errors document.
    auto missing = wait<std::shared_ptr<Entry>>([&](auto done) { anonymous->fetchEntry(url("/feeds/api/videos/doesnotexist"), done); });
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(net::isHttpStatusError(missing.error()));
    // The service's own words from its GData errors document.
    EXPECT_EQ(missing.error().localizedDescription(), "The server answered with status 404: Video not found");

    // A document that is not Atom (a property list).
    auto notAtom = feed(*makeService(), url("/more/apps.plist"));
    // The fetch succeeds over HTTP, but parsing fails, so the error is in the parse domain.
    ASSERT_FALSE(notAtom.ok());
    EXPECT_EQ(notAtom.error().domain(), kParseErrorDomain);
}

TEST_F(GDataServiceTest, CancelledTicketNeverCompletes)
{
    auto service = makeService();
    bool ran = false;
    auto ticket = service->fetchFeed(url("/feeds/api/standardfeeds/top_rated"), [&](Result<std::shared_ptr<Feed>>) { ran = true; });
    // Cancels right after the fetch starts. The test waits in real time until the fetcher holds no
    // work, then drains the loop, so a completion posted late would run and be caught.
    ticket->cancel();
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return fetcher->activeCountForTesting() == 0; }));
    loop->runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(GDataServiceTest, QueryAppendsEncodedParametersInOrder)
{
    Query query(url("/feeds/api/videos"));
    // Values are percent-encoded: space becomes %20, & becomes %26, / becomes %2F, and ü becomes
    // its UTF-8 bytes %C3%BC.
    query.setParameter("q", "cats & dogs/ü");
    query.setMaxResults(24);
    query.setStartIndex(1);
    // Setting an existing name keeps its first position, so the order stays q, max-results,
    // start-index.
    query.setParameter("q", "cats & dogs/ü"); // replaced in place
    EXPECT_EQ(query.fullURL(), url("/feeds/api/videos?q=cats%20%26%20dogs%2F%C3%BC&max-results=24&start-index=1"));

    Query movies(url("/feeds/api/charts/movies/trending?paid-content=false&hl=en&movie-genre=1"));
    movies.setMaxResults(50);
    // Parameters already in the feed address stay first, and new ones are appended after them.
    EXPECT_EQ(movies.fullURL(), url("/feeds/api/charts/movies/trending?paid-content=false&hl=en&movie-genre=1&max-results=50"));
    movies.removeParameter("max-results");
    // With the only added parameter removed, the full URL equals the feed address.
    EXPECT_EQ(movies.fullURL(), movies.feedURL());

    auto service = makeService();
    auto page = wait<std::shared_ptr<Feed>>([&](auto done) { service->fetchFeed(query, done); });
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(lastRequest().query, "q=cats%20%26%20dogs%2F%C3%BC&max-results=24&start-index=1");
}

// Counts the requests it is asked to authorize.
class CountingAuthorizer final : public Authorizer {
public:
    explicit CountingAuthorizer(std::string token) : m_token(std::move(token)) {}
    // Completes at once with the request plus a bearer header; asked counts the requests that
    // reached it.
    void authorizeRequest(net::HttpRequest request, Completion done) override
    {
        ++asked;
        request.headers.set("Authorization", "Bearer " + m_token);
        done(std::move(request));
    }
    int asked { 0 };

private:
    std::string m_token;
};

TEST_F(GDataServiceTest, RefusedAddressesFailWithoutAskingTheAuthorizerOrSending)
{
    auto service = makeService("DEVKEY");
    auto authorizer = std::make_shared<CountingAuthorizer>(server().issueAccessToken());
    service->setAuthorizer(authorizer);
    std::vector<std::string> asked;
    // Records each full address it is shown and refuses any that contains /refused/.
    service->setAddressFilter([&](const std::string& address) {
        asked.push_back(address);
        return address.find("/refused/") == std::string::npos;
    });
    // Clears earlier traffic so the emptiness check below sees only this test's requests.
    server().clearRequests();

    auto refused = feed(*service, url("/refused/feeds/api/standardfeeds/top_rated"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().domain(), kRequestErrorDomain);
    EXPECT_EQ(refused.error().code(), kRefusedAddressErrorCode);
    // The refusal happens before authorization and before sending.
    EXPECT_EQ(authorizer->asked, 0);
    EXPECT_TRUE(server().requests().empty());

    // An accepted address is sent as before, with the key and the authorization.
    auto accepted = feed(*service, url("/feeds/api/standardfeeds/top_rated"));
    ASSERT_TRUE(accepted.ok()) << accepted.error().localizedDescription();
    EXPECT_EQ(authorizer->asked, 1);
    EXPECT_EQ(lastRequest().header("X-GData-Key"), "key=DEVKEY");
    // The filter saw both addresses, in order, exactly as passed to fetchFeed.
    EXPECT_EQ(asked, (std::vector<std::string> { url("/refused/feeds/api/standardfeeds/top_rated"), url("/feeds/api/standardfeeds/top_rated") }));
}

} // namespace
} // namespace platform::gdata::testing
