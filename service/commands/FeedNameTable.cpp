/*
 * Maps the names and addresses given to `kinora feed` onto FeedRequest values. The shared table is
 * built once from the public feed names. resolve() first checks the region, then tries each
 * registered name in the order it was added, and otherwise accepts an address on the feed host.
 * Every maker funnels period validation through featuredList and checkChoice. Usage failures all
 * come from usageError, so they share one domain and code.
 */
#include "service/commands/FeedNameTable.h"

#include "core/ServiceEndpoints.h"
#include "service/FeedAddresses.h"
#include "service/YCGDataServiceGoogleYoutube.h"

#include <regex>

namespace kinora {

namespace {

platform::Error usageError(const std::string& message)
{
    return platform::Error("FeedCommand", 2, message);
}

const std::vector<std::string>& timeValues()
{
    static const std::vector<std::string> values { "today", "this_week", "this_month", "all_time" };
    return values;
}

// Featured lists carry the period when one is chosen.
platform::Result<FeedRequest> featuredList(std::string address, const FeedNameOptions& options)
{
    FeedRequest request;
    request.address = std::move(address);
    if (options.time) {
        if (auto valid = checkChoice("time", *options.time, timeValues()); !valid)
            return valid.error();
        request.parameters.emplace_back("time", *options.time);
    }
    return request;
}

// Name and usage are the same word. The region variant of the address is chosen only when a region
// is given.
FeedNameTable::Name standardName(const char* name, FeedAddresses::StandardFeed feed)
{
    return { name, name, [feed](const std::string&, const FeedNameOptions& options) {
                return featuredList(options.regionCode ? FeedAddresses::standardFeed(feed, options.regionCode) : FeedAddresses::standardFeed(feed),
                    options);
            } };
}

// Category codes and genre codes are words of the resource tables.
bool isCode(const std::string& text)
{
    static const std::regex pattern("^[A-Za-z0-9_-]{1,64}$");
    return std::regex_match(text, pattern);
}

// Splits at the first colon only. "Music:top_rated" gives code "Music" and view "top_rated".
// "Music" alone defaults to recently_featured. "Music:top_rated:x" yields the view "top_rated:x",
// which matches no list.
platform::Result<FeedRequest> categoryList(const std::string& argument, const FeedNameOptions& options)
{
    const auto colon = argument.find(':');
    const std::string code = argument.substr(0, colon);
    const std::string view = colon == std::string::npos ? std::string("recently_featured") : argument.substr(colon + 1);
    // An empty code, as in "category::top_rated", fails here because the pattern needs at least
    // one character.
    if (!isCode(code))
        return usageError("category needs a code: category:CODE[:recently_featured|top_rated|most_popular]");
    using C = FeedAddresses::CategoryFeed;
    std::optional<C> feed;
    // Compares the view against each list's own address segment, so the accepted spellings follow
    // FeedAddresses.
    for (const C candidate : { C::RecentlyFeatured, C::TopRated, C::MostPopular }) {
        if (view == FeedAddresses::segment(candidate))
            feed = candidate;
    }
    if (!feed)
        return usageError("unknown category list \"" + view + "\" (recently_featured, top_rated or most_popular)");
    return featuredList(options.regionCode ? FeedAddresses::categoryFeed(*feed, code, options.regionCode) : FeedAddresses::categoryFeed(*feed, code),
        options);
}

// The options are not read, so a region or period given with movies: has no effect on this
// request.
platform::Result<FeedRequest> moviesList(const std::string& genre, const FeedNameOptions&)
{
    if (!isCode(genre))
        return usageError("movies needs a genre code: movies:GENRE");
    FeedRequest request;
    request.address = FeedAddresses::trendingMovies(genre);
    request.pageSize = FeedAddresses::kMoviesPageSize;
    return request;
}

// The order of adding is the order resolve() tries names and the order usages() lists them.
FeedNameTable makeSharedTable()
{
    FeedNameTable table;
    using S = FeedAddresses::StandardFeed;
    table.add(standardName("trending", S::Trending));
    table.add(standardName("featured", S::Featured));
    table.add(standardName("top_rated", S::TopRated));
    table.add(standardName("most_viewed", S::MostViewed));
    table.add(standardName("most_recent", S::MostRecent));
    table.add({ "category:", "category:CODE[:recently_featured|top_rated|most_popular]", categoryList });
    table.add({ "movies:", "movies:GENRE", moviesList });
    return table;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

const char* feedEntryKindName(FeedEntryKind kind)
{
    switch (kind) {
    case FeedEntryKind::Video: return "video";
    case FeedEntryKind::Channel: return "channel";
    case FeedEntryKind::Playlist: return "playlist";
    case FeedEntryKind::Comment: return "comment";
    case FeedEntryKind::Activity: return "activity";
    case FeedEntryKind::Subscription: return "subscription";
    case FeedEntryKind::Profile: return "profile";
    }
    // Reached only for a value outside the enumerators, for example one cast from an integer.
    return "video";
}

FeedNameTable& FeedNameTable::shared()
{
    // Built on the first call; names that other modules add() remain in this one instance.
    static FeedNameTable table = makeSharedTable();
    return table;
}

void FeedNameTable::add(Name name)
{
    m_names.push_back(std::move(name));
}

std::string FeedNameTable::usages() const
{
    std::string text;
    for (const auto& name : m_names)
        text += (text.empty() ? "" : ", ") + name.usage;
    return text;
}

platform::Result<FeedRequest> FeedNameTable::resolve(const std::string& text, const FeedNameOptions& options) const
{
    // Checked before any name is matched, so a bad region fails even for a plain address.
    if (options.regionCode && !std::regex_match(*options.regionCode, std::regex("^[A-Z]{2}$")))
        return usageError("a region is a two-letter code such as DE or US, not \"" + *options.regionCode + "\"");
    for (const auto& name : m_names) {
        // A name ending in ':' matches by prefix, and its maker receives the rest of the text.
        // "movies:Comedy" passes "Comedy". A word must match exactly and gets an empty argument.
        const bool isPrefix = !name.name.empty() && name.name.back() == ':';
        if (isPrefix ? startsWith(text, name.name) : text == name.name)
            return name.make(isPrefix ? text.substr(name.name.size()) : std::string(), options);
    }

    // An address: only on the feed host, so that the developer key and the account's
    // authorization never go anywhere else.
    const auto& endpoints = ServiceEndpoints::current();
    const std::string host = endpoints.secureRoot(endpoints.feedHost);
    std::string address;
    if (startsWith(text, "/feeds/"))
        address = host + text;
    else if (startsWith(text, YCGDataServiceGoogleYoutube::feedRoot()))
        address = text;
    else
        return usageError("unknown feed \"" + text + "\": give one of " + usages() + ", or an address under " + YCGDataServiceGoogleYoutube::feedRoot());
    // Runs after the host is prepended, so a "/feeds/" path is checked in its full form.
    if (address.find_first_of(" \t\r\n") != std::string::npos)
        return usageError("an address cannot hold white space");
    auto request = featuredList(address, options);
    // Only addresses get their kind from the path. Table names keep whatever kind their maker set,
    // Video by default.
    if (request)
        request->kind = feedEntryKindOfAddress(address);
    return request;
}

FeedEntryKind feedEntryKindOfAddress(const std::string& address)
{
    // Drops the query so that parameters cannot affect the suffix tests.
    const std::string path = address.substr(0, address.find('?'));
    auto endsWith = [&](const std::string& suffix) {
        return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // The order of the tests decides the result. "/api/users/bob/playlists" is a Playlist because
    // the suffix is tested before the profile pattern. "/api/users/bob" is a Profile. Anything
    // under /api/events is an Activity whatever its ending.
    if (path.find("/api/events") != std::string::npos)
        return FeedEntryKind::Activity;
    if (endsWith("/api/channels"))
        return FeedEntryKind::Channel;
    if (endsWith("/comments"))
        return FeedEntryKind::Comment;
    if (endsWith("/playlists"))
        return FeedEntryKind::Playlist;
    if (endsWith("/subscriptions"))
        return FeedEntryKind::Subscription;
    static const std::regex profile(R"(/api/users/[^/]+/?$)");
    if (std::regex_search(path, profile))
        return FeedEntryKind::Profile;
    return FeedEntryKind::Video;
}

// The match is exact and case-sensitive. The error lists every allowed value, joined by ", ".
platform::Status checkChoice(const std::string& what, const std::string& value, const std::vector<std::string>& allowed)
{
    for (const auto& candidate : allowed) {
        if (value == candidate)
            return platform::success();
    }
    std::string list;
    for (const auto& candidate : allowed)
        list += (list.empty() ? "" : ", ") + candidate;
    return usageError("unknown " + what + " \"" + value + "\" (" + list + ")");
}

} // namespace kinora
