#pragma once

#include "platform/foundation/Error.h"
#include "platform/gdata/Entry.h"
#include "platform/gdata/Feed.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kinora {

class YCYoutubeService;

using FeedEntries = std::vector<std::shared_ptr<const platform::gdata::Entry>>;
// The object of a one-object fetch or an insert: nothing, a feed or an entry.
using FetchedObject = std::variant<std::monostate, std::shared_ptr<const platform::gdata::Feed>, std::shared_ptr<const platform::gdata::Entry>>;

// Receives the results of a YCYoutubeService, on the main thread. Every callback is
// optional: the defaults do nothing. The service holds its delegate weakly.
class YCYoutubeServiceDelegate {
public:
    virtual ~YCYoutubeServiceDelegate() = default;

    // A page of a list arrived (entries) or failed (nothing, and the error).
    virtual void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>& /*feeds*/, const std::optional<platform::Error>&) {}
    // A one-object fetch or an insert finished.
    virtual void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& /*feed*/, const std::optional<platform::Error>&) {}
    // A delete finished.
    virtual void serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>&) {}
};

} // namespace kinora
