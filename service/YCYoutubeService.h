#pragma once

#include "platform/foundation/Error.h"
#include "platform/gdata/Entry.h"
#include "platform/gdata/Feed.h"
#include "platform/gdata/GDataService.h"
#include "platform/gdata/Query.h"
#include "service/YCYoutubeServiceDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kinora {

inline constexpr const char* KNYoutubeServiceDidInsertEntryNotification = "KNYoutubeServiceDidInsertEntryNotification";
inline constexpr const char* KNYoutubeServiceDidInsertEntrySubscriptionNotification = "KNYoutubeServiceDidInsertEntrySubscriptionNotification";
inline constexpr const char* KNYoutubeServiceDidDeleteEntryNotification = "KNYoutubeServiceDidDeleteEntryNotification";
inline constexpr const char* KNYoutubeServiceDidDeleteEntrySubscriptionNotification = "KNYoutubeServiceDidDeleteEntrySubscriptionNotification";

// The domain of the error that replaces an expired session's error; screens show it.
inline constexpr const char* kSessionExpiredErrorDomain = "The session seems expired.";
// Errors the service makes itself (a write that has nowhere to go).
inline constexpr const char* kYoutubeServiceErrorDomain = "YCYoutubeService";

// Runs one paged query (the first page, then each next page on loadMore) or one write
// against the video service, and reports through its delegate. Owners create a new
// service for every query; the service holds its delegate weakly, so an answer for a
// delegate that has gone is dropped. Main thread only; every callback runs on the main
// run loop. A request in flight keeps its service alive until its completion.
class YCYoutubeService : public std::enable_shared_from_this<YCYoutubeService> {
public:
    using Entry = platform::gdata::Entry;
    using Feed = platform::gdata::Feed;
    using Query = platform::gdata::Query;
    using GDataService = platform::gdata::GDataService;

    enum ResultType { List = 0, Object = 1, Delete = 2 };
    enum class Configuration { Normal, Anonymous, NormalWithCache, AnonymousWithCache };

    static constexpr int kDefaultPageSize = 24;
    static constexpr int kMaxTotalCount = 999;

    // initWithDelegate: page size 24, paging on, nothing loaded.
    static std::shared_ptr<YCYoutubeService> create(std::weak_ptr<YCYoutubeServiceDelegate> delegate = {});

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool authRequired() const { return m_authRequired; }
    void setAuthRequired(bool v) { m_authRequired = v; }
    std::shared_ptr<YCYoutubeServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<YCYoutubeServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool loading() const { return m_loading; }
    const std::optional<Query>& query() const { return m_query; }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int v) { m_pageSize = v; }
    bool paging() const { return m_paging; }
    void setPaging(bool v) { m_paging = v; }
    bool hasMore() const { return m_hasMore; }
    int totalCount() const { return m_totalCount; }
    int loadCount() const { return m_loadCount; }
    int resultType() const { return m_resultType; }
    void setResultType(int v) { m_resultType = v; }
    const std::shared_ptr<const Entry>& entryToInsert() const { return m_entryToInsert; }
    const std::shared_ptr<const Entry>& entryToDelete() const { return m_entryToDelete; }

    // The first page of a list (resultType 0) or one object (resultType 1). A service runs
    // one first fetch: later calls do nothing.
    void loadWithQuery(Query);
    // The next page, when there is one. The caller must not call it while a page is in flight.
    void loadMore();
    // Takes the next-page address from a feed (none: no more pages).
    void setNextLink(const Feed*);

    // The signed-in user's profile.
    void fetchUserProfile();
    // One video entry, from the anonymous configuration with cache.
    void fetchSingleVideo(const std::string& videoID);
    void insertFeedEntry(std::shared_ptr<const Entry>, const std::string& url);
    void deleteFeedEntry(std::shared_ptr<const Entry>);
    // A comment on a video, or a reply when the comment replied to has a comment ID.
    void addComment(const std::string& text, const Entry& video, const Entry* commentToReply);
    void rate(bool like, const Entry& video);
    void addPlaylistWithTitle(const std::string& title);

    // Entries to post with insertFeedEntry: a video to add to favorites, watch later or
    // a playlist, and a subscription to a channel.
    static std::shared_ptr<const Entry> videoEntryToAdd(const std::string& videoID);
    static std::shared_ptr<const Entry> subscriptionEntry(const std::string& userName);

    // The four shared client configurations, created on first use and kept for the process.
    static std::shared_ptr<GDataService> gDataService();
    static std::shared_ptr<GDataService> gDataServiceSafe();
    static std::shared_ptr<GDataService> gDataServiceWithCache();
    static std::shared_ptr<GDataService> gDataServiceSafeWithCache();
    static std::shared_ptr<GDataService> sharedService(Configuration);
    // Retry on, response cache off, the developer key unless in safe mode, and the
    // account's authorization when signed in and not in safe mode.
    static void setupGDateService(GDataService&, bool safeMode);
    // Forgets the four configurations (tests: a fresh authorizer and cache).
    static void resetSharedServicesForTesting();

    // Which configuration a list address is fetched with. nextPage: a later page, for
    // which activity feeds are no reason to use the cached configuration.
    static Configuration configurationForAddress(const std::string& address, bool authRequired, bool nextPage);

    static const char* developerKey();

private:
    explicit YCYoutubeService(std::weak_ptr<YCYoutubeServiceDelegate>);

    void fetchListPage(Configuration);
    void fetchObject(const std::string& url, Configuration);
    void finish(const FetchedObject&, std::optional<platform::Error>);
    // Reports a write that cannot be sent, as its completion would, on the next turn.
    void failWrite(platform::Error);

    int m_tag { 0 };
    bool m_authRequired { false };
    std::weak_ptr<YCYoutubeServiceDelegate> m_delegate;
    bool m_loading { false };
    std::optional<Query> m_query;
    int m_pageSize { kDefaultPageSize };
    bool m_paging { true };
    bool m_hasMore { false };
    int m_totalCount { 0 };
    int m_loadCount { 0 };
    int m_resultType { List };
    std::shared_ptr<const Entry> m_entryToInsert;
    std::shared_ptr<const Entry> m_entryToDelete;
};

} // namespace kinora
