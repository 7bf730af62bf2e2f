/*
 * Keeps the signed-in user's subscription list in memory and announces every change through the
 * default notification center, with this service as the object. reload() starts a paged load on a
 * fresh base service. serviceDidLoadFeeds appends each page to m_results and asks for the next
 * page until none is left, then moves the gathered list into m_subscriptions. Subscribe and
 * unsubscribe each run on their own write service tagged kWriteTag, which is held in m_writes
 * until it answers. On success they patch the loaded list by username instead of reloading it.
 */
#include "service/YCSubscriptionService.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/gdata/Query.h"
#include "service/FeedAddresses.h"
#include "service/YCYoutubeService.h"

#include <algorithm>
#include <mutex>

namespace kinora {

std::shared_ptr<YCSubscriptionService> YCSubscriptionService::sharedService()
{
    static std::mutex mutex;
    static std::shared_ptr<YCSubscriptionService> shared;
    std::lock_guard lock(mutex);
    if (!shared)
        shared = std::shared_ptr<YCSubscriptionService>(new YCSubscriptionService);
    return shared;
}

void YCSubscriptionService::resetForTesting()
{
    m_loading = true;
    m_loaded = false;
    // With no base service, a late page from the old one fails the identity check in
    // serviceDidLoadFeeds and is ignored.
    m_baseService.reset();
    m_subscriptions.reset();
    m_results.clear();
    m_writes.clear();
}

void YCSubscriptionService::post(const char* name, platform::Dictionary userInfo)
{
    platform::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

void YCSubscriptionService::reload()
{
    // The list is cleared first, so subscriptions() reports nothing while the load runs, even if a
    // list was loaded before.
    m_loaded = false;
    m_loading = true;
    m_subscriptions.reset();
    m_results.clear();
    // A new service for each load makes any answer still coming from the previous one fail the
    // identity check below. The delegate is weak, so the service does not keep this one alive.
    m_baseService = YCYoutubeService::create(weak_from_this());
    m_baseService->loadWithQuery(platform::gdata::Query(FeedAddresses::userFeed("default", "subscriptions")));
    post(YCSubscriptionLoadStartedNotification);
}

void YCSubscriptionService::serviceDidLoadFeeds(YCYoutubeService& service, const std::optional<FeedEntries>& entries,
    const std::optional<platform::Error>& error)
{
    // Only pages of the current load count; answers of a replaced base service are dropped here.
    if (&service != m_baseService.get())
        return;
    if (error) {
        // A page that failed ends the load without a list: a partial list would look
        // like the user's complete subscriptions.
        m_subscriptions.reset();
        m_results.clear();
        m_loading = false;
        m_loaded = true;
        post(YCSubscriptionLoadFinishedNotification);
        return;
    }
    // A page that came with no entries still moves the load on to the next page or to the end.
    if (entries)
        m_results.insert(m_results.end(), entries->begin(), entries->end());
    // hasMore comes from this page's next link, so each page triggers at most one further request.
    if (service.hasMore()) {
        service.loadMore();
        return;
    }
    // Example: pages of 25, 25 and 7 entries end here with a list of 57 in the order they arrived.
    m_subscriptions = std::move(m_results);
    m_results.clear();
    m_loaded = true;
    m_loading = false;
    post(YCSubscriptionLoadFinishedNotification);
}

void YCSubscriptionService::subscribeChannelNamed(const std::string& userName)
{
    auto service = YCYoutubeService::create(weak_from_this());
    // The tag lets serviceDidLoadFeed and serviceDidDeleteWithError tell these write answers apart
    // from other answers that reach the same delegate interface.
    service->setTag(kWriteTag);
    m_writes.push_back(service);
    // The answer arrives in serviceDidLoadFeed, as the inserted entry or as an error.
    service->insertFeedEntry(YCYoutubeService::subscriptionEntry(userName), FeedAddresses::userFeed("default", "subscriptions"));
}

void YCSubscriptionService::ubsubscribe(const std::shared_ptr<const platform::gdata::Entry>& subscription)
{
    // A null subscription starts no request and posts no notification.
    if (!subscription)
        return;
    auto service = YCYoutubeService::create(weak_from_this());
    service->setTag(kWriteTag);
    m_writes.push_back(service);
    service->deleteFeedEntry(subscription);
}

void YCSubscriptionService::forgetWrite(const YCYoutubeService& service)
{
    // Matches by address, so only the answering service is removed even when several writes are in
    // flight.
    std::erase_if(m_writes, [&](const auto& write) { return write.get() == &service; });
}

void YCSubscriptionService::serviceDidLoadFeed(YCYoutubeService& service, const FetchedObject& object, const std::optional<platform::Error>& error)
{
    if (service.tag() != kWriteTag)
        return;
    // forgetWrite may drop the last owning reference; this copy keeps service valid until the
    // method returns.
    auto keepAlive = service.shared_from_this();
    forgetWrite(service);
    if (error) {
        post(YCSubscriptionAddFailureNotification, { { "error", error->localizedDescription() } });
        return;
    }
    const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&object);
    // A success that did not come back as a subscription entry is still reported as a failure, and
    // the list is left unchanged.
    if (!entry || !*entry || !(*entry)->isSubscription()) {
        post(YCSubscriptionAddFailureNotification);
        return;
    }
    if (m_subscriptions) {
        const auto& userName = (*entry)->username();
        // A username already in the list is not added twice, so a repeated subscribe leaves a
        // single entry; new ones go to the front.
        const bool known = std::any_of(m_subscriptions->begin(), m_subscriptions->end(), [&](const auto& s) { return s->username() == userName; });
        if (!known)
            m_subscriptions->insert(m_subscriptions->begin(), *entry);
    }
    post(YCSubscriptionAddSuccessNotification);
}

void YCSubscriptionService::serviceDidDeleteWithError(YCYoutubeService& service, const std::optional<platform::Error>& error)
{
    if (service.tag() != kWriteTag)
        return;
    auto keepAlive = service.shared_from_this();
    forgetWrite(service);
    if (error) {
        post(YCSubscriptionDeleteFailureNotification, { { "error", error->localizedDescription() } });
        return;
    }
    // Removal goes by username rather than by object, so an entry object from an older load still
    // finds its row; only the first match is removed.
    if (m_subscriptions && service.entryToDelete()) {
        const auto& userName = service.entryToDelete()->username();
        const auto found = std::find_if(m_subscriptions->begin(), m_subscriptions->end(), [&](const auto& s) { return s->username() == userName; });
        if (found != m_subscriptions->end())
            m_subscriptions->erase(found);
    }
    post(YCSubscriptionDeleteSuccessNotification);
}

} // namespace kinora
