#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kinora {

// What a list holds, so a command knows which display strings to print.
enum class FeedEntryKind { Video, Channel, Playlist, Comment, Activity, Subscription, Profile };

const char* feedEntryKindName(FeedEntryKind);

// One list to fetch: its address, the parameters to set and how the service should
// page it.
struct FeedRequest {
    std::string address;
    std::vector<std::pair<std::string, std::string>> parameters;
    FeedEntryKind kind { FeedEntryKind::Video };
    int pageSize { 24 };
    bool paging { true };
    bool authRequired { false };
};

// Options of `kinora feed` that some names take.
struct FeedNameOptions {
    std::optional<std::string> regionCode; // a two-letter code; none: the region service's
    std::optional<std::string> time; // "today", "this_week", "this_month", "all_time"
};

// The names `kinora feed` understands. A name is either a word ("trending") or a prefix
// followed by an argument ("category:Music:top_rated"). Other modules add their own
// names (the account's feeds, for one) with add().
class FeedNameTable {
public:
    using Maker = std::function<platform::Result<FeedRequest>(const std::string& argument, const FeedNameOptions&)>;

    struct Name {
        std::string name; // a word, or a prefix ending in ":"
        std::string usage; // how it is written in the help, e.g. "movies:GENRE"
        Maker make;
    };

    // The table with the public feeds; main thread.
    static FeedNameTable& shared();

    void add(Name);
    const std::vector<Name>& names() const { return m_names; }

    // A name of the table, or an address on the feed host (absolute, or a path starting
    // with "/feeds/").
    platform::Result<FeedRequest> resolve(const std::string& text, const FeedNameOptions&) const;

    // The names' usages joined by ", " (for the help).
    std::string usages() const;

private:
    std::vector<Name> m_names;
};

// The kind of entries an address of the feed interface lists.
FeedEntryKind feedEntryKindOfAddress(const std::string& address);

// Checks a value against the allowed ones; the error names them.
platform::Status checkChoice(const std::string& what, const std::string& value, const std::vector<std::string>& allowed);

} // namespace kinora
