#pragma once

#include "platform/foundation/Error.h"
#include "platform/gdata/Entry.h"
#include "service/YCYoutubeServiceDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class YCYoutubeService;

inline constexpr const char* YCSubscriptionLoadStartedNotification = "YCSubscriptionLoadStartedNotification";
inline constexpr const char* YCSubscriptionLoadFinishedNotification = "YCSubscriptionLoadFinishedNotification";
inline constexpr const char* YCSubscriptionAddSuccessNotification = "YCSubscriptionAddSuccessNotification";
inline constexpr const char* YCSubscriptionAddFailureNotification = "YCSubscriptionAddFailureNotification";
inline constexpr const char* YCSubscriptionDeleteSuccessNotification = "YCSubscriptionDeleteSuccessNotification";
inline constexpr const char* YCSubscriptionDeleteFailureNotification = "YCSubscriptionDeleteFailureNotification";

// The signed-in user's subscriptions, all pages of them, kept in memory. A load gathers
// every page and publishes the list only when the last one has arrived; subscribe and
// unsubscribe keep it up to date. Every change is announced by notification (object:
// this service). One shared instance; main thread only.
class YCSubscriptionService final : public YCYoutubeServiceDelegate, public std::enable_shared_from_this<YCSubscriptionService> {
public:
    using Entries = FeedEntries;

    static constexpr int kWriteTag = 100003;

    static std::shared_ptr<YCSubscriptionService> sharedService();

    void reload();
    void subscribeChannelNamed(const std::string& userName);
    void ubsubscribe(const std::shared_ptr<const platform::gdata::Entry>& subscription);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool invalid() const { return m_invalid; }
    // The complete list once loaded; nothing before that and after a failed load.
    const std::optional<Entries>& subscriptions() const { return m_subscriptions; }
    const std::shared_ptr<YCYoutubeService>& baseService() const { return m_baseService; }

    void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>&, const std::optional<platform::Error>&) override;
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;
    void serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>&) override;

    // Back to the state of a fresh instance (tests).
    void resetForTesting();

private:
    YCSubscriptionService() = default;
    void post(const char* name, platform::Dictionary userInfo = {});
    void forgetWrite(const YCYoutubeService&);

    bool m_loading { true };
    bool m_loaded { false };
    bool m_invalid { false };
    std::shared_ptr<YCYoutubeService> m_baseService;
    std::optional<Entries> m_subscriptions;
    Entries m_results;
    // Writes in flight, kept alive until they answer.
    std::vector<std::shared_ptr<YCYoutubeService>> m_writes;
};

} // namespace kinora
