/*
 * Adds the signed-in account's feed names to the shared feed-name table, at most once per process.
 * Each row of a fixed list becomes a table name. That name's resolver checks the session when a
 * name is resolved, not when it is added. It then builds a FeedRequest from the row's address
 * suffix, entry kind, page size, paging flag and extra query parameters.
 */
#include "service/commands/AccountFeedNames.h"

#include "platform/cli/CommandRegistry.h"
#include "service/FeedAddresses.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCYouTubeSessionService.h"
#include "service/commands/FeedNameTable.h"

#include <mutex>

namespace kinora {

namespace {

// One row of the list: `name` is both the table key and its usage text, and `feed` is the suffix
// given to FeedAddresses::myFeed.
struct AccountFeed {
    const char* name;
    const char* feed;
    FeedEntryKind kind;
    int pageSize;
    bool paging;
    std::vector<std::pair<std::string, std::string>> parameters;
};

FeedNameTable::Name accountName(AccountFeed feed)
{
    // The row is captured by value, so the resolver keeps its own copy after the local vector is
    // gone; the name text and the options argument are ignored.
    return { feed.name, feed.name, [feed](const std::string&, const FeedNameOptions&) -> platform::Result<FeedRequest> {
                if (!YCYouTubeSessionService::sharedService()->isSignedIn())
                    return platform::Error("FeedCommand", platform::cli::kFailure,
                        std::string(YCAccountLoginRequiredAlertView::kTitle) + ": " + YCAccountLoginRequiredAlertView::kMessage);
                FeedRequest request;
                request.address = FeedAddresses::myFeed(feed.feed);
                request.parameters = feed.parameters;
                request.kind = feed.kind;
                request.pageSize = feed.pageSize;
                request.paging = feed.paging;
                return request;
            } };
}

} // namespace

void addAccountFeedNames()
{
    // A second call to addAccountFeedNames skips the lambda, so the rows are added only once.
    static std::once_flag added;
    std::call_once(added, [] {
        auto& table = FeedNameTable::shared();
        const std::vector<AccountFeed> feeds {
            { "subscription_videos", "newsubscriptionvideos", FeedEntryKind::Video, 24, true, {} },
            { "recommendations", "recommendations", FeedEntryKind::Video, 24, true, {} },
            { "favorites", "favorites", FeedEntryKind::Video, 24, true, {} },
            { "watch_later", "watch_later", FeedEntryKind::Video, 50, true, { { "orderby", "reversedPosition" } } },
            { "playlists", "playlists", FeedEntryKind::Playlist, 24, true, {} },
            { "uploads", "uploads", FeedEntryKind::Video, 24, true, {} },
            // The service's own page size applies to the history.
            { "history", "watch_history", FeedEntryKind::Video, 24, false, {} },
        };
        for (const auto& feed : feeds)
            table.add(accountName(feed));
    });
}

} // namespace kinora
