/*
 * Runs one feed request for each YCYoutubeService and hands its result to a weakly held delegate.
 * Four shared GData clients, indexed by Configuration, differ in whether they send the developer
 * key and the account's authorizer and whether they cache responses; configurationForAddress picks
 * one from the address. A list query fetches one page at a time: setNextLink replaces the query
 * with the page's next link, and loadMore follows it. Object fetches, inserts and deletes return a
 * single result. Each response ends in finish, which signs the user out on an invalid grant and
 * then calls the delegate method that matches m_resultType.
 */
#include "service/YCYoutubeService.h"

#include "core/ServiceEndpoints.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gdata/Namespaces.h"
#include "service/FeedAccountSession.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace kinora {

namespace {

// Issued by the video service for this application (98 characters).
constexpr const char* kDeveloperKey
    = "AI39si7kinora4nQ2vXcR8bLp0TfW3sYhJ6mUe1zGdKo5aNiBqC9rVxE2tLw7pHjS4uFyMgDk0cRb8ZnQ3eWs6XoTaYvPi1Lm5";
// The key's length is checked at compile time, so an edit that changes it fails to build.
static_assert(std::char_traits<char>::length(kDeveloperKey) == 98);

std::mutex g_servicesMutex;
// Indexed by the Configuration value; each client is created on first use and kept until
// resetSharedServicesForTesting.
std::array<std::shared_ptr<platform::gdata::GDataService>, 4> g_services; // guarded by g_servicesMutex

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// An OAuth server's answer for a refresh token or grant that is no longer valid.
bool isInvalidGrant(const platform::Error& error)
{
    // Looks under the literal key "json"; an error without that entry, or whose entry is not a
    // dictionary, is not an invalid grant.
    const auto found = error.userInfo().find("json");
    if (found == error.userInfo().end())
        return false;
    const auto* json = found->second.asDictionary();
    return json && platform::Value(*json)["error"].stringValue() == "invalid_grant";
}

} // namespace

YCYoutubeService::YCYoutubeService(std::weak_ptr<YCYoutubeServiceDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

std::shared_ptr<YCYoutubeService> YCYoutubeService::create(std::weak_ptr<YCYoutubeServiceDelegate> delegate)
{
    // Every service is owned by a shared_ptr, which the shared_from_this calls in the request
    // callbacks need.
    return std::shared_ptr<YCYoutubeService>(new YCYoutubeService(std::move(delegate)));
}

const char* YCYoutubeService::developerKey()
{
    return kDeveloperKey;
}

// --- Client configurations -------------------------------------------------------------

void YCYoutubeService::setupGDateService(GDataService& service, bool safeMode)
{
    // Caching starts off; sharedService turns it on afterwards for the cached configurations.
    service.setShouldCacheResponseData(false);
    // Safe-mode clients send no developer key and, below, no authorizer, even when the user is
    // signed in.
    if (!safeMode)
        service.setDeveloperKey(kDeveloperKey);
    auto session = FeedAccountSession::shared();
    // The authorizer is set only if the session has one and reports a sign-in when the client is
    // created; after that, the session sets it directly.
    if (auto authorizer = session->authorizer(); authorizer && session->isSignedIn() && !safeMode)
        service.setAuthorizer(std::move(authorizer));
}

std::shared_ptr<platform::gdata::GDataService> YCYoutubeService::sharedService(Configuration configuration)
{
    std::lock_guard lock(g_servicesMutex);
    // The lock also covers creation, so two threads asking for the same configuration get one
    // client.
    auto& service = g_services[static_cast<std::size_t>(configuration)];
    if (!service) {
        const bool safeMode = configuration == Configuration::Anonymous || configuration == Configuration::AnonymousWithCache;
        GDataService::Configuration options;
        options.retriesRequests = true;
        service = GDataService::create(options);
        // Links in documents may name any host; the key and the token go to the feed host only.
        service->setAddressFilter(&FeedAddresses::isOnFeedHost);
        setupGDateService(*service, safeMode);
        // Caching is set after setup, because setupGDateService turns it off.
        if (configuration == Configuration::NormalWithCache || configuration == Configuration::AnonymousWithCache)
            service->setShouldCacheResponseData(true);
    }
    return service;
}

std::shared_ptr<platform::gdata::GDataService> YCYoutubeService::gDataService()
{
    return sharedService(Configuration::Normal);
}

std::shared_ptr<platform::gdata::GDataService> YCYoutubeService::gDataServiceSafe()
{
    return sharedService(Configuration::Anonymous);
}

std::shared_ptr<platform::gdata::GDataService> YCYoutubeService::gDataServiceWithCache()
{
    return sharedService(Configuration::NormalWithCache);
}

std::shared_ptr<platform::gdata::GDataService> YCYoutubeService::gDataServiceSafeWithCache()
{
    return sharedService(Configuration::AnonymousWithCache);
}

void YCYoutubeService::resetSharedServicesForTesting()
{
    std::lock_guard lock(g_servicesMutex);
    // The next sharedService call builds fresh clients that read the session again.
    for (auto& service : g_services)
        service.reset();
}

YCYoutubeService::Configuration YCYoutubeService::configurationForAddress(const std::string& address, bool authRequired, bool nextPage)
{
    // Example: an address without "/users/default" and no auth requirement gives Anonymous, but if
    // it contains the feed host's "/feeds/api/users/" the second test overrides it to
    // NormalWithCache. The events feed is cached only for its first page; later pages keep Normal
    // or Anonymous.
    Configuration configuration = Configuration::Normal;
    if (!contains(address, "/users/default") && !authRequired)
        configuration = Configuration::Anonymous;
    const std::string host = ServiceEndpoints::current().feedHost;
    if (address == FeedAddresses::newSubscriptionVideos() || contains(address, host + "/feeds/api/users/")
        || (!nextPage && contains(address, host + "/feeds/api/events?author=")))
        configuration = Configuration::NormalWithCache;
    return configuration;
}

// --- Queries ---------------------------------------------------------------------------

void YCYoutubeService::loadWithQuery(Query query)
{
    // While a query is held or loading, a call is ignored and no callback follows.
    if (m_loading || m_query)
        return;
    // Without an address the delegate hears, synchronously, both an empty object result and an
    // empty list result, whatever the result type.
    if (!query.hasAddress()) {
        // Keeps the service alive should a callback drop its owner's reference.
        auto self = shared_from_this();
        if (auto delegate = m_delegate.lock())
            delegate->serviceDidLoadFeed(*this, FetchedObject {}, std::nullopt);
        if (auto delegate = m_delegate.lock())
            delegate->serviceDidLoadFeeds(*this, std::nullopt, std::nullopt);
        return;
    }
    m_query = std::move(query);
    m_loading = true;
    const Configuration configuration = configurationForAddress(m_query->fullURL(), m_authRequired, false);
    if (m_resultType == List && m_paging)
        m_query->setMaxResults(m_pageSize);
    if (m_resultType == List)
        fetchListPage(configuration);
    else
        fetchObject(m_query->fullURL(), configuration);
}

void YCYoutubeService::loadMore()
{
    if (!m_hasMore || !m_query)
        return;
    // Next pages pass nextPage as true, so later pages of an events feed load without the cache.
    fetchListPage(configurationForAddress(m_query->fullURL(), m_authRequired, true));
}

void YCYoutubeService::setNextLink(const Feed* feed)
{
    if (feed) {
        for (const auto& link : feed->links()) {
            if (link.rel == platform::gdata::kNextRel) {
                // The next link replaces the query, so loadMore fetches exactly that link.
                m_query = Query(link.href);
                m_hasMore = true;
                return;
            }
        }
    }
    // A missing feed, as after a failed page, also ends the paging.
    m_hasMore = false;
}

void YCYoutubeService::fetchUserProfile()
{
    m_resultType = Object;
    loadWithQuery(Query(FeedAddresses::myProfile()));
}

void YCYoutubeService::fetchSingleVideo(const std::string& videoID)
{
    m_resultType = Object;
    // Goes straight to fetchObject: m_loading and m_query stay untouched, and the video is always
    // fetched anonymously with the cache.
    fetchObject(FeedAddresses::singleVideo(videoID), Configuration::AnonymousWithCache);
}

void YCYoutubeService::fetchListPage(Configuration configuration)
{
    // The request keeps its service until the completion, as a write must post its
    // notifications even when the owner has let go.
    sharedService(configuration)->fetchFeed(*m_query, [self = shared_from_this()](platform::Result<std::shared_ptr<platform::gdata::Feed>> result) {
        // An error yields an empty FetchedObject, which finish treats as no page.
        if (result)
            self->finish(std::shared_ptr<const Feed>(std::move(*result)), std::nullopt);
        else
            self->finish(FetchedObject {}, result.error());
    });
}

void YCYoutubeService::fetchObject(const std::string& url, Configuration configuration)
{
    sharedService(configuration)->fetchEntry(url, [self = shared_from_this()](platform::Result<std::shared_ptr<platform::gdata::Entry>> result) {
        if (result)
            self->finish(std::shared_ptr<const Entry>(std::move(*result)), std::nullopt);
        else
            self->finish(FetchedObject {}, result.error());
    });
}

// --- Writes ----------------------------------------------------------------------------

void YCYoutubeService::insertFeedEntry(std::shared_ptr<const Entry> entry, const std::string& url)
{
    m_resultType = Object;
    m_entryToInsert = std::move(entry);
    // Both checks fail later through failWrite, so the delegate is not called before
    // insertFeedEntry returns.
    if (!m_entryToInsert || url.empty()) {
        failWrite(platform::Error(kYoutubeServiceErrorDomain, 1, "There is no feed to add the entry to."));
        return;
    }
    // Writes use the Normal client, the one with the key and, when signed in, the authorizer.
    gDataService()->insertEntry(*m_entryToInsert, url, [self = shared_from_this()](platform::Result<std::shared_ptr<platform::gdata::Entry>> result) {
        if (result)
            self->finish(std::shared_ptr<const Entry>(std::move(*result)), std::nullopt);
        else
            self->finish(FetchedObject {}, result.error());
    });
}

void YCYoutubeService::deleteFeedEntry(std::shared_ptr<const Entry> entry)
{
    m_resultType = Delete;
    m_entryToDelete = std::move(entry);
    if (!m_entryToDelete) {
        failWrite(platform::Error(kYoutubeServiceErrorDomain, 2, "There is no entry to delete."));
        return;
    }
    gDataService()->deleteEntry(*m_entryToDelete, [self = shared_from_this()](platform::Status status) {
        // A delete has no result object; only the status reaches finish.
        self->finish(FetchedObject {}, status ? std::nullopt : std::optional<platform::Error>(status.error()));
    });
}

void YCYoutubeService::failWrite(platform::Error error)
{
    // Posted to the main run loop, so a write that fails before any request still answers later,
    // like one that reached the server. The task holds the service until then.
    platform::RunLoop::main().post([self = shared_from_this(), error = std::move(error)] { self->finish(FetchedObject {}, error); });
}

void YCYoutubeService::addComment(const std::string& text, const Entry& video, const Entry* commentToReply)
{
    auto comment = std::make_shared<Entry>(platform::gdata::EntryKind::Comment);
    comment->setContent(text);
    if (commentToReply) {
        const std::string commentID = commentToReply->commentID();
        const auto videoID = YCFeedStringGenerator::videoIdOfVideo(video);
        // A target without ":comment:" in its identifier gets a plain comment.
        if (!commentID.empty() && videoID)
            comment->addLink({ platform::gdata::kInReplyToRel, "application/atom+xml", FeedAddresses::comment(*videoID, commentID), nullptr });
    }
    // A video without a comment link gives an empty URL, which insertFeedEntry reports as error 1.
    insertFeedEntry(std::move(comment), YCFeedStringGenerator::commentURLOfVideo(video).value_or(std::string()));
}

void YCYoutubeService::rate(bool like, const Entry& video)
{
    auto rating = std::make_shared<Entry>(platform::gdata::EntryKind::Rating);
    rating->setRatingValue(like ? "like" : "dislike");
    const auto videoID = YCFeedStringGenerator::videoIdOfVideo(video);
    // A video without an ID gives an empty URL, which insertFeedEntry reports as error 1.
    insertFeedEntry(std::move(rating), videoID ? FeedAddresses::ratings(*videoID) : std::string());
}

void YCYoutubeService::addPlaylistWithTitle(const std::string& title)
{
    auto playlist = std::make_shared<Entry>(platform::gdata::EntryKind::Playlist);
    playlist->setTitle(title);
    insertFeedEntry(std::move(playlist), FeedAddresses::myFeed("playlists"));
}

std::shared_ptr<const platform::gdata::Entry> YCYoutubeService::videoEntryToAdd(const std::string& videoID)
{
    auto video = std::make_shared<Entry>(platform::gdata::EntryKind::Video);
    video->setVideoID(videoID);
    return video;
}

std::shared_ptr<const platform::gdata::Entry> YCYoutubeService::subscriptionEntry(const std::string& userName)
{
    auto subscription = std::make_shared<Entry>(platform::gdata::EntryKind::Subscription);
    subscription->setUsername(userName);
    return subscription;
}

// --- Completion ------------------------------------------------------------------------

void YCYoutubeService::finish(const FetchedObject& object, std::optional<platform::Error> error)
{
    m_loading = false;

    // Checked before the delegate hears anything. On an invalid grant with a signed-in user, the
    // session signs out and the error becomes a session-expired error with code 400. A user who is
    // already signed out keeps the original error, so a second sign-out does not happen.
    if (error && isInvalidGrant(*error)) {
        auto session = FeedAccountSession::shared();
        if (session->isSignedIn()) {
            session->signOut();
            error = platform::Error(kSessionExpiredErrorDomain, 400);
        }
    }

    switch (m_resultType) {
    case List: {
        const auto* feed = std::get_if<std::shared_ptr<const Feed>>(&object);
        // A feed counts as a page only without an error; a feed that came with an error is treated
        // as none.
        const Feed* page = feed && *feed && !error ? feed->get() : nullptr;
        if (page) {
            m_loadCount += static_cast<int>(page->entries().size());
            // The total comes from the first page only and is clamped: a total of -3 becomes 0,
            // and one above kMaxTotalCount becomes kMaxTotalCount.
            if (m_totalCount == 0) {
                const std::int64_t total = page->totalResults().value_or(0);
                m_totalCount = static_cast<int>(std::clamp<std::int64_t>(total, 0, kMaxTotalCount));
            }
        }
        // Called on failure too, so a failed page ends the paging and hasMore is false by the time
        // the delegate is called.
        setNextLink(page);
        if (auto delegate = m_delegate.lock())
            delegate->serviceDidLoadFeeds(*this, page ? std::optional<FeedEntries>(page->entries()) : std::nullopt, error);
        break;
    }
    case Object:
        if (auto delegate = m_delegate.lock())
            delegate->serviceDidLoadFeed(*this, object, error);
        // Inserts post these notifications after the delegate, on failure as well; fetched objects
        // have no entry to insert and post nothing.
        if (m_entryToInsert) {
            auto& center = platform::NotificationCenter::defaultCenter();
            center.post(KNYoutubeServiceDidInsertEntryNotification, this);
            if (m_entryToInsert->isSubscription())
                center.post(KNYoutubeServiceDidInsertEntrySubscriptionNotification, this);
        }
        break;
    case Delete:
        if (auto delegate = m_delegate.lock())
            delegate->serviceDidDeleteWithError(*this, error);
        // Deletes post these notifications after the delegate, on failure as well.
        if (m_entryToDelete) {
            auto& center = platform::NotificationCenter::defaultCenter();
            center.post(KNYoutubeServiceDidDeleteEntryNotification, this);
            if (m_entryToDelete->isSubscription())
                center.post(KNYoutubeServiceDidDeleteEntrySubscriptionNotification, this);
        }
        break;
    }
}

} // namespace kinora
