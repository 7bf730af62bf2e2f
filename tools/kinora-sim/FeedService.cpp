/*
 * Serves the /feeds/api/ address space with Atom documents built from the shared catalogue. get,
 * post and remove each check the path and lock the catalogue, shared for reads and exclusive for
 * writes. Each then builds a Context, classifies its bearer token with identify, and routes the
 * path segments through answerGet, answerPost or answerDelete. Those routers return a Reply value
 * rather than touching the response, and send turns it into headers, status and body, deriving an
 * entity tag and answering 304 on a matching If-None-Match. Feed handlers gather pointers into the
 * catalogue, filter and sort them, and give pagedFeed a count plus a per-index renderer. Writes
 * change catalogue objects in place and answer 201 with the new entry and its Location.
 */
#include "tools/kinora-sim/FeedService.h"

#include "platform/foundation/StringUtilities.h"
#include "tools/kinora-sim/AtomWriter.h"
#include "tools/kinora-sim/PostedEntry.h"
#include "tools/kinora-sim/Random.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <httplib.h>

#include <algorithm>
#include <functional>
#include <set>

namespace sim {

using namespace std::chrono_literals;

namespace {

constexpr const char* kFeedType = "application/atom+xml; charset=UTF-8; type=feed";
constexpr const char* kEntryType = "application/atom+xml; charset=UTF-8; type=entry";
constexpr const char* kErrorType = "application/vnd.google.gdata.error+xml";
// Page size used when max-results is absent; readPaging rejects any max-results above
// kMaxPageSize.
constexpr std::size_t kDefaultPageSize = 25;
constexpr std::size_t kMaxPageSize = 50;
// Once the catalogue's created count reaches this, answerPost refuses every further write with
// 403.
constexpr std::uint64_t kMaxCreatedEntries = 20000;
// Upper bound in bytes on a posted title or posted content.
constexpr std::size_t kMaxTextBytes = 10000;

// standardFeed matches a segment against every one of these names, alone or with a category
// suffix.
const std::set<std::string, std::less<>> kStandardFeeds {
    "top_rated", "top_favorites", "most_viewed", "most_shared", "most_popular", "most_recent",
    "most_discussed", "most_responded", "recently_featured", "on_the_web", "watch_on_mobile",
};

// Everything an answer needs before it is written. The status defaults to 200. An empty etag lets
// send derive one from the body, and an empty location adds no Location header.
struct Reply {
    int status { 200 };
    std::string contentType;
    std::string body;
    std::string etag;
    std::string location;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Domain, code and reason are all escaped, so text echoed from the request, such as a bad
// parameter value, cannot break the XML.
Reply errorReply(int status, std::string_view domain, std::string_view code, std::string_view reason)
{
    Reply reply;
    reply.status = status;
    reply.contentType = kErrorType;
    reply.body = "<?xml version='1.0' encoding='UTF-8'?><errors xmlns='http://schemas.google.com/g/2005'><error><domain>"
        + AtomWriter::escape(domain) + "</domain><code>" + AtomWriter::escape(code) + "</code><internalReason>"
        + AtomWriter::escape(reason) + "</internalReason></error></errors>";
    return reply;
}

Reply badRequest(std::string_view reason) { return errorReply(400, "GData", "InvalidRequestUriException", reason); }
Reply notFound(std::string_view reason = "Not found") { return errorReply(404, "GData", "ResourceNotFoundException", reason); }
Reply forbidden(std::string_view reason) { return errorReply(403, "GData", "ServiceForbiddenException", reason); }

// An expired or revoked authorization is answered the way the sign-in fetcher reports
// a failed refresh, so the client's expired-session handling can see "invalid_grant".
Reply invalidGrant()
{
    Reply reply;
    reply.status = 401;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})";
    reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"https://accounts.google.com/\", error=invalid_token");
    return reply;
}

Reply unauthorized(std::string_view code, std::string_view reason)
{
    auto reply = errorReply(401, "yt:authentication", code, reason);
    reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"https://accounts.google.com/\"");
    return reply;
}

// Keeps empty pieces and always returns at least one: "a,,b" gives a, an empty piece and b, and an
// empty text gives one empty piece.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    while (true) {
        const auto end = text.find(separator);
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// Accepts only 1 to 9 ASCII digits, so stoul never sees a sign, a space or a value above
// 999999999. Anything else yields nothing, and callers turn that into a 400.
std::optional<std::size_t> parseCount(const std::string& text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

// One request being answered: its pieces, who asks, and the writer for its answers.
struct Context {
    // These references are borrowed from the service method that built the context and are only
    // used while its catalogue lock is held.
    const httplib::Request& request;
    ServiceState& state;
    Catalogue& catalogue;
    AtomWriter writer;
    std::string query; // raw, after "?"

    // Anonymous means there was no Authorization header. Expired covers both expired and revoked
    // tokens, and Invalid covers unknown tokens and any scheme other than Bearer.
    enum class Caller { Anonymous, Valid, Expired, Invalid };
    Caller caller { Caller::Anonymous };
    std::string user; // the signed-in user for a Valid caller

    // Values come from the raw query, so post and remove, which build their context with an empty
    // query, see every parameter as absent.
    std::string param(std::string_view key) const { return UrlCoding::value(query, key); }
    // Looks for the key itself rather than its value, so readPaging can tell a parameter that was
    // sent empty from one that was left out.
    bool hasParam(std::string_view key) const
    {
        for (const auto& [name, _] : UrlCoding::parsePairs(query))
            if (name == key)
                return true;
        return false;
    }
};

// Without a header the caller stays Anonymous. A header not starting with "Bearer " is Invalid.
// Otherwise the text after those seven characters goes to the token store, and its verdict picks
// the caller; the user name is kept only for a valid token.
void identify(Context& context)
{
    const auto header = context.request.get_header_value("Authorization");
    if (header.empty())
        return;
    if (header.rfind("Bearer ", 0) != 0) {
        context.caller = Context::Caller::Invalid;
        return;
    }
    const auto check = context.state.tokens().check(header.substr(7));
    switch (check.state) {
    case TokenStore::State::Valid:
        context.caller = Context::Caller::Valid;
        context.user = check.user;
        break;
    case TokenStore::State::Expired:
    case TokenStore::State::Revoked:
        context.caller = Context::Caller::Expired;
        break;
    case TokenStore::State::Unknown:
        context.caller = Context::Caller::Invalid;
        break;
    }
}

// Any request carrying a bad token fails, as the fetcher would fail to authorize it.
std::optional<Reply> rejectBadToken(const Context& context)
{
    if (context.caller == Context::Caller::Expired)
        return invalidGrant();
    if (context.caller == Context::Caller::Invalid)
        return unauthorized("TokenInvalid", "Token invalid");
    return std::nullopt;
}

std::optional<Reply> requireSignIn(const Context& context)
{
    // Bad tokens keep their own replies from rejectBadToken, and only a caller with no token at
    // all gets the authentication-required 401.
    if (auto rejected = rejectBadToken(context))
        return rejected;
    if (context.caller != Context::Caller::Valid)
        return unauthorized("NoLinkedYouTubeAccount", "User authentication required.");
    return std::nullopt;
}

// Resolves "default" to the signed-in user; the reply is set when that fails.
std::string resolveUser(const Context& context, const std::string& name, std::optional<Reply>& failure)
{
    // Names other than default pass through unchecked; whether such a user exists is left to the
    // caller.
    if (name != "default")
        return name;
    failure = requireSignIn(context);
    return failure ? std::string() : context.user;
}

// A 1-based start index and a page size; by default the first 25 entries.
struct Paging {
    std::size_t start { 1 };
    std::size_t max { kDefaultPageSize };
};

std::optional<Reply> readPaging(const Context& context, Paging& paging)
{
    // Only parameters that are present are checked, so an absent one keeps its default. An empty
    // or malformed one answers 400, and so does a start below 1 or a max-results outside 1 to 50.
    if (context.hasParam("start-index")) {
        const auto start = parseCount(context.param("start-index"));
        if (!start || *start < 1)
            return badRequest("Invalid value for parameter: start-index");
        paging.start = *start;
    }
    if (context.hasParam("max-results")) {
        const auto max = parseCount(context.param("max-results"));
        if (!max || *max < 1 || *max > kMaxPageSize)
            return badRequest("Invalid value for parameter: max-results");
        paging.max = *max;
    }
    return std::nullopt;
}

// The address of another page: the same query with its paging pairs replaced.
std::string pageUrl(const Context& context, std::size_t start, std::size_t max)
{
    std::string query;
    // Every other pair is kept exactly as sent, encoding included; only its key is decoded for the
    // comparison. Example: q=cat&max-results=10 with start 11 and max 10 becomes
    // q=cat&start-index=11&max-results=10.
    for (const auto& piece : split(context.query, '&')) {
        if (piece.empty())
            continue;
        const auto key = UrlCoding::decode(piece.substr(0, piece.find('=')));
        if (key == "start-index" || key == "max-results")
            continue;
        query += piece + "&";
    }
    query += "start-index=" + std::to_string(start) + "&max-results=" + std::to_string(max);
    return context.state.baseUrl() + context.request.path + "?" + query;
}

// entryAt is called only for indices on the requested page, so a handler renders at most max
// entries however long its list is. Paging errors are checked before any entry is built.
Reply pagedFeed(const Context& context, AtomWriter::FeedHeader header, std::size_t total, const std::function<std::string(std::size_t)>& entryAt)
{
    Paging paging;
    if (auto failure = readPaging(context, paging))
        return *failure;
    header.totalResults = total;
    header.startIndex = paging.start;
    header.itemsPerPage = paging.max;
    // The self link repeats the raw query exactly as received, paging pairs included.
    header.selfUrl = context.state.baseUrl() + context.request.path + (context.query.empty() ? "" : "?" + context.query);
    std::vector<std::string> entries;
    // Example: total 60, start 26, max 25 renders indices 25 to 49. Since 50 < 60 the next page
    // starts at 51, and since 26 > 25 the previous one starts at 1. A start past the end gives an
    // empty page that still has a previous link.
    const auto first = paging.start - 1;
    for (std::size_t i = first; i < total && i < first + paging.max; ++i)
        entries.push_back(entryAt(i));
    if (first + paging.max < total)
        header.nextUrl = pageUrl(context, paging.start + paging.max, paging.max);
    if (paging.start > 1)
        header.previousUrl = pageUrl(context, paging.start > paging.max ? paging.start - paging.max : 1, paging.max);
    Reply reply;
    reply.contentType = kFeedType;
    reply.body = context.writer.feed(header, entries);
    return reply;
}

Reply videoFeed(const Context& context, AtomWriter::FeedHeader header, const std::vector<const Video*>& videos)
{
    header.kind = "video";
    // The lambda captures the vector by reference, which holds because pagedFeed renders every
    // entry before it returns.
    return pagedFeed(context, std::move(header), videos.size(), [&](std::size_t i) { return context.writer.videoEntry(*videos[i]); });
}

// Lifts the entry's gd:etag attribute into the ETag header, so a single entry's tag equals the one
// written inside it instead of a hash of the whole body that send would otherwise derive.
Reply entryReply(std::string entry, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.contentType = kEntryType;
    reply.body = AtomWriter::document(entry);
    const auto start = entry.find("gd:etag='");
    if (start != std::string::npos) {
        const auto end = entry.find('\'', start + 9);
        // The attribute is escaped XML; the header carries the plain tag.
        std::string tag = entry.substr(start + 9, end - start - 9);
        // Example: an attribute value &quot;x&quot; becomes "x".
        for (std::size_t at; (at = tag.find("&quot;")) != std::string::npos;)
            tag.replace(at, 6, "\"");
        reply.etag = tag;
    }
    return reply;
}

// The "time" filter; nothing when the value is not one the service knows.
std::optional<std::chrono::seconds> timeWindow(const std::string& value)
{
    // seconds::max marks "no filtering"; applyTime returns before subtracting it from the
    // reference time.
    if (value.empty() || value == "all_time")
        return std::chrono::seconds::max();
    if (value == "today")
        return std::chrono::seconds(24h);
    if (value == "this_week")
        return std::chrono::seconds(24h * 7);
    // A month is counted as 31 days.
    if (value == "this_month")
        return std::chrono::seconds(24h * 31);
    return std::nullopt;
}

// Drops videos published before the catalogue's reference time minus the window, keeping the order
// of the rest. An unknown time value answers 400 before anything is removed.
std::optional<Reply> applyTime(const Context& context, std::vector<const Video*>& videos)
{
    const auto window = timeWindow(context.param("time"));
    if (!window)
        return badRequest("Invalid value for parameter: time");
    if (*window == std::chrono::seconds::max())
        return std::nullopt;
    const auto since = context.catalogue.referenceTime() - *window;
    std::erase_if(videos, [&](const Video* video) { return video->published < since; });
    return std::nullopt;
}

// The share of likes among all votes, or 0 when nobody voted; 3 likes and 1 dislike give 0.75.
double ratingOf(const Video& video)
{
    const auto raters = video.likes + video.dislikes;
    return raters == 0 ? 0.0 : static_cast<double>(video.likes) / static_cast<double>(raters);
}

std::optional<Reply> applyOrder(const Context& context, std::vector<const Video*>& videos, const std::string& orderby, const std::vector<std::string>& words)
{
    // The sort is stable and descending by the chosen key, so videos with equal keys keep the
    // order they arrived in.
    auto by = [&](auto key) {
        std::stable_sort(videos.begin(), videos.end(), [&](const Video* a, const Video* b) { return key(*a) > key(*b); });
    };
    if (orderby.empty() || orderby == "relevance") {
        // Relevance without search words leaves the order untouched.
        if (words.empty())
            return std::nullopt;
        by([&](const Video& video) {
            const auto title = platform::asciiLowercased(video.title);
            double score = 0;
            for (const auto& word : words)
                score += title.find(word) != std::string::npos ? 2 : 1;
            return score + 1e-12 * static_cast<double>(video.viewCount);
        });
    } else if (orderby == "published") {
        by([](const Video& video) { return video.published.time_since_epoch().count(); });
    } else if (orderby == "viewCount") {
        by([](const Video& video) { return video.viewCount; });
    } else if (orderby == "rating") {
        by([](const Video& video) { return ratingOf(video); });
    } else {
        return badRequest("Invalid value for parameter: orderby");
    }
    (void)context;
    return std::nullopt;
}

// The titles of the hostile feed: texts a client must draw as text, never interpret.
std::vector<std::string> hostileTitles()
{
    // Padded with 11-byte chunks and then cut to exactly 10000 bytes.
    std::string longTitle = "Long title ";
    while (longTitle.size() < 10000)
        longTitle += "abcdefghij ";
    longTitle.resize(10000);
    // Eight titles, the last one empty; the hostile feed cycles through them by index.
    return {
        longTitle,
        "\u202Egnp.exe\u202C right-to-left override",
        "Zero\u200Bwidth\u200C\u200Djoiners\uFEFF here",
        "Emoji \U0001F600\U0001F3AC \U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F3F3\uFE0F\u200D\U0001F308",
        "Z\u0337\u0322\u031B\u0353a\u0338\u0321\u0354l\u0336\u0355g\u0335\u0356o\u0334\u0357 combining marks",
        "Control\tcharacters\r\nand C1\u0085next\u009B31m",
        "<b>bold</b> &amp; <script>alert(1)</script> &lt;i&gt;",
        "",
    };
}

// Feeds that show a client's every state: hostile texts (with entries lacking a
// thumbnail, a rating or a duration), an empty feed, and three broken answers.
std::optional<Reply> standInFeed(const Context& context, const std::string& segment)
{
    // The empty feed still goes through pagedFeed, so its paging parameters are checked and it
    // reports a total of zero.
    if (segment == "standin_empty") {
        AtomWriter::FeedHeader header;
        header.id = "tag:youtube.com,2008:standardfeed:standin_empty";
        header.title = segment;
        header.kind = "video";
        return pagedFeed(context, std::move(header), 0, [](std::size_t) { return std::string(); });
    }
    if (segment == "standin_error")
        return errorReply(500, "GData", "InternalServerError", "The stand-in fails this feed on purpose");
    // A 200 answer whose body is HTML, for a client that expects an Atom feed.
    if (segment == "standin_html") {
        Reply reply;
        reply.contentType = "text/html; charset=UTF-8";
        reply.body = "<!DOCTYPE html><html><head><title>Sign in</title></head><body><p>A captive portal page</p></body></html>";
        return reply;
    }
    // Any other segment yields nothing, so standardFeed falls through to the named charts.
    if (segment != "standin_hostile" && segment != "standin_cutoff")
        return std::nullopt;
    const auto titles = hostileTitles();
    std::vector<Video> videos;
    // i counts copies rather than catalogue positions, so skipped movies do not shift the pattern.
    // The loop stops after 16 copies, two rounds of the eight titles, or earlier if the catalogue
    // runs out of non-movie videos.
    std::size_t i = 0;
    for (const auto& video : context.catalogue.videos()) {
        if (video.isMovie())
            continue;
        Video copy = video;
        copy.title = titles[i % titles.size()];
        copy.description = copy.title;
        // Every third entry lacks a rating, every fourth a duration.
        if (i % 3 == 2)
            copy.likes = copy.dislikes = 0;
        if (i % 4 == 3)
            copy.durationSeconds = 0;
        videos.push_back(std::move(copy));
        if (++i == 2 * titles.size())
            break;
    }
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:standardfeed:" + segment;
    header.title = segment;
    header.kind = "video";
    auto reply = pagedFeed(context, std::move(header), videos.size(), [&](std::size_t n) {
        // n indexes the copied list. Odd entries lose every media:thumbnail element, each cut from
        // its opening tag through the next "/>".
        auto entry = context.writer.videoEntry(videos[n]);
        // Every second entry comes without thumbnails.
        if (n % 2 == 1)
            for (std::size_t at; (at = entry.find("<media:thumbnail")) != std::string::npos;)
                entry.erase(at, entry.find("/>", at) + 2 - at);
        return entry;
    });
    // The cut-off variant sends only the first half of the bytes of a valid feed; a paging error
    // reply stays whole.
    if (segment == "standin_cutoff" && reply.status == 200)
        reply.body.resize(reply.body.size() / 2);
    return reply;
}

Reply standardFeed(const Context& context, const std::string& region, const std::string& segment)
{
    // Only the region-less form can reach the standin_ segments; a regional path with such a name
    // goes on to the chart lookup.
    if (region.empty())
        if (auto standIn = standInFeed(context, segment))
            return *standIn;
    std::string feedId;
    std::string category;
    for (const auto& known : kStandardFeeds) {
        // An exact name gives the feed alone. A known name plus "_" plus at least one more
        // character gives the feed and a category, so most_viewed_Music yields most_viewed and
        // Music.
        if (segment == known) {
            feedId = known;
        } else if (segment.size() > known.size() + 1 && segment.rfind(known + "_", 0) == 0) {
            feedId = known;
            category = segment.substr(known.size() + 1);
        }
    }
    // An unknown feed name is a 404, while a known feed with an unknown category is a 400.
    if (feedId.empty())
        return notFound("Unknown standard feed");
    if (!category.empty()) {
        const auto& categories = context.catalogue.categories();
        if (std::none_of(categories.begin(), categories.end(), [&](const Category& c) { return c.code == category; }))
            return badRequest("Invalid category: " + category);
    }

    // Each region sees its own share of the catalogue in its own order.
    auto regional = [&](const Video& video) {
        // A factor from 0.5 to 1.499, derived from the region and video id and therefore stable
        // across requests. With no region it is 1, so the global chart is the plain ranking.
        return region.empty() ? 1.0 : 0.5 + static_cast<double>(Random::hash(region + video.id) % 1000) / 1000.0;
    };
    std::vector<const Video*> videos;
    for (const auto& video : context.catalogue.videos()) {
        if (video.isMovie() || (!category.empty() && video.category != category))
            continue;
        // Videos whose region-and-id hash is divisible by 4 are left out of that region's chart,
        // roughly a quarter of them.
        if (!region.empty() && Random::hash(region + ":" + video.id) % 4 == 0)
            continue;
        videos.push_back(&video);
    }
    if (auto failure = applyTime(context, videos))
        return *failure;
    auto by = [&](auto key) {
        std::stable_sort(videos.begin(), videos.end(), [&](const Video* a, const Video* b) { return key(*a) > key(*b); });
    };
    // top_rated adds a tiny like-count term so equal ratings favour more likes. most_recent
    // ignores the region factor. Feeds without a rule of their own, such as most_shared, get a
    // fixed hash order per region and feed.
    if (feedId == "top_rated")
        by([&](const Video& v) { return ratingOf(v) * regional(v) + 1e-12 * static_cast<double>(v.likes); });
    else if (feedId == "top_favorites")
        by([&](const Video& v) { return static_cast<double>(v.favoriteCount) * regional(v); });
    else if (feedId == "most_viewed" || feedId == "most_popular")
        by([&](const Video& v) { return static_cast<double>(v.viewCount) * regional(v); });
    else if (feedId == "most_recent")
        by([](const Video& v) { return v.published.time_since_epoch().count(); });
    else if (feedId == "most_discussed" || feedId == "most_responded")
        by([&](const Video& v) { return static_cast<double>(context.catalogue.comments(v.id).size()) * regional(v); });
    else
        by([&](const Video& v) { return Random::hash(region + feedId + v.id); });
    // Standard feeds are charts, not the whole catalogue.
    if (videos.size() > 200)
        videos.resize(200);

    AtomWriter::FeedHeader header;
    // Region-less feeds use global in their id.
    header.id = "tag:youtube.com,2008:standardfeed:" + (region.empty() ? "global" : region) + ":" + segment;
    header.title = segment;
    return videoFeed(context, std::move(header), videos);
}

// Lowercases the query and splits it on single spaces, dropping the empty pieces that doubled or
// edge spaces leave.
std::vector<std::string> queryWords(const std::string& q)
{
    std::vector<std::string> words;
    for (auto& word : split(platform::asciiLowercased(q), ' '))
        if (!word.empty())
            words.push_back(word);
    return words;
}

// short means under 240 seconds, medium 240 to 1200 inclusive, and long over 1200. Every query
// word must occur as a substring of the lowercased title, description, uploader name or keywords,
// so cat also matches category.
Reply videoSearch(const Context& context)
{
    const auto words = queryWords(context.param("q"));
    const auto duration = context.param("duration");
    if (!duration.empty() && duration != "short" && duration != "medium" && duration != "long")
        return badRequest("Invalid value for parameter: duration");
    std::vector<const Video*> videos;
    for (const auto& video : context.catalogue.videos()) {
        if (duration == "short" && video.durationSeconds >= 240)
            continue;
        if (duration == "medium" && (video.durationSeconds < 240 || video.durationSeconds > 1200))
            continue;
        if (duration == "long" && video.durationSeconds <= 1200)
            continue;
        if (!words.empty()) {
            const auto* uploader = context.catalogue.user(video.uploader);
            std::string haystack = platform::asciiLowercased(video.title + " " + video.description + " " + (uploader ? uploader->displayName : ""));
            for (const auto& keyword : video.keywords)
                haystack += " " + platform::asciiLowercased(keyword);
            if (!std::all_of(words.begin(), words.end(), [&](const std::string& word) { return haystack.find(word) != std::string::npos; }))
                continue;
        }
        videos.push_back(&video);
    }
    // Filters run before sorting, and either one may answer 400 for a bad time or orderby value.
    if (auto failure = applyTime(context, videos))
        return *failure;
    if (auto failure = applyOrder(context, videos, context.param("orderby"), words))
        return *failure;
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:videos";
    header.title = "Videos matching: " + context.param("q");
    return videoFeed(context, std::move(header), videos);
}

Reply channelSearch(const Context& context)
{
    // With no q every user matches, since all_of over no words is true. Results run from most
    // subscribers down, with ties in catalogue order.
    const auto words = queryWords(context.param("q"));
    std::vector<const User*> users;
    for (const auto& user : context.catalogue.users()) {
        const auto haystack = platform::asciiLowercased(user.id + " " + user.displayName + " " + user.summary);
        if (std::all_of(words.begin(), words.end(), [&](const std::string& word) { return haystack.find(word) != std::string::npos; }))
            users.push_back(&user);
    }
    std::stable_sort(users.begin(), users.end(), [](const User* a, const User* b) { return a->subscriberCount > b->subscriberCount; });
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:channels";
    header.title = "Channels matching: " + context.param("q");
    header.kind = "channel";
    return pagedFeed(context, std::move(header), users.size(), [&](std::size_t i) { return context.writer.channelEntry(*users[i]); });
}

Reply relatedVideos(const Context& context, const Video& of)
{
    std::vector<const Video*> videos;
    // Candidates share the category and movie status of the given video. The hash of both ids
    // gives an order that is the same on every request for that video, capped at 100.
    for (const auto& video : context.catalogue.videos())
        if (video.id != of.id && video.category == of.category && video.isMovie() == of.isMovie())
            videos.push_back(&video);
    std::stable_sort(videos.begin(), videos.end(), [&](const Video* a, const Video* b) { return Random::hash(of.id + a->id) < Random::hash(of.id + b->id); });
    if (videos.size() > 100)
        videos.resize(100);
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:video:" + of.id + ":related";
    header.title = "Videos related to '" + of.title + "'";
    return videoFeed(context, std::move(header), videos);
}

Reply commentFeed(const Context& context, const Video& video)
{
    const auto& comments = context.catalogue.comments(video.id);
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:video:" + video.id + ":comments";
    header.title = "Comments on '" + video.title + "'";
    header.kind = "comment";
    // Newest first.
    return pagedFeed(context, std::move(header), comments.size(),
        [&](std::size_t i) { return context.writer.commentEntry(comments[comments.size() - 1 - i]); });
}

Reply movieChart(const Context& context)
{
    // movie-genre goes to the catalogue as given and is empty when absent.
    const auto genre = context.param("movie-genre");
    const auto movies = context.catalogue.movies(genre);
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:charts:movies:trending:" + genre;
    header.title = "Trending movies";
    return videoFeed(context, std::move(header), movies);
}

Reply activityFeed(const Context& context)
{
    // author holds comma-separated user names, and one unknown name fails the whole request with
    // 404. The activities of all named authors merge into one list, newest first.
    const auto authors = context.param("author");
    if (authors.empty())
        return badRequest("The author parameter is required");
    std::vector<const Activity*> activities;
    for (const auto& name : split(authors, ',')) {
        const auto* account = context.catalogue.account(name);
        if (!context.catalogue.user(name) || !account)
            return notFound("User not found");
        for (const auto& activity : account->activities)
            activities.push_back(&activity);
    }
    std::stable_sort(activities.begin(), activities.end(), [](const Activity* a, const Activity* b) { return a->updated > b->updated; });
    const bool inlineVideos = context.param("inline") == "true";
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:events";
    header.title = "Activity of: " + authors;
    header.kind = "userEvent";
    return pagedFeed(context, std::move(header), activities.size(),
        [&](std::size_t i) { return context.writer.activityEntry(*activities[i], inlineVideos); });
}

// Each entry gets a list-specific id and edit link. Only watch_later carries a position, counted
// from 1 in stored order, so a reversed list shows descending positions: five items reversed start
// at 5.
Reply listFeed(const Context& context, const std::string& owner, const std::string& name, const std::vector<ListItem>& items, bool reversed)
{
    std::vector<const ListItem*> order;
    for (const auto& item : items)
        order.push_back(&item);
    if (reversed)
        std::reverse(order.begin(), order.end());
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:user:" + owner + ":" + name;
    header.title = name;
    header.kind = "video";
    // favorites entries use the singular favorite in their ids; addToList and answerDelete build
    // the same form.
    const auto singular = name == "favorites" ? std::string("favorite") : name;
    return pagedFeed(context, std::move(header), order.size(), [&](std::size_t i) {
        const auto& item = *order[i];
        const auto* video = context.catalogue.video(item.videoId);
        AtomWriter::VideoPlacement placement;
        placement.id = "tag:youtube.com,2008:user:" + owner + ":" + singular + ":" + item.entryId;
        placement.editLink = context.writer.userUri(owner) + "/" + name + "/" + item.entryId;
        if (name == "watch_later")
            placement.position = static_cast<int>((reversed ? order.size() - i : i + 1));
        return context.writer.videoEntry(*video, placement);
    });
}

Reply playlistFeed(const Context& context, const Playlist& playlist)
{
    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:playlist:" + playlist.id;
    header.title = playlist.title;
    header.kind = "playlist";
    const auto* owner = context.catalogue.user(playlist.owner);
    // The author falls back to the raw owner id when no user has that name.
    header.authorName = owner ? owner->displayName : playlist.owner;
    std::vector<const ListItem*> order;
    for (const auto& item : playlist.items)
        order.push_back(&item);
    // reversedPosition lists from the end and numbers positions downward, as in listFeed.
    const bool reversed = context.param("orderby") == "reversedPosition";
    if (reversed)
        std::reverse(order.begin(), order.end());
    return pagedFeed(context, std::move(header), order.size(), [&](std::size_t i) {
        const auto& item = *order[i];
        AtomWriter::VideoPlacement placement;
        placement.id = "tag:youtube.com,2008:playlist:" + playlist.id + ":" + item.entryId;
        placement.editLink = context.state.baseUrl() + "/feeds/api/playlists/" + playlist.id + "/" + item.entryId;
        placement.position = static_cast<int>(reversed ? order.size() - i : i + 1);
        return context.writer.videoEntry(*context.catalogue.video(item.videoId), placement);
    });
}

Reply userFeed(const Context& context, const std::vector<std::string>& segments)
{
    std::optional<Reply> failure;
    // segments[1] is a user name or default. Two segments give the profile, three a feed, and four
    // a single subscription or playlist entry.
    const auto userId = resolveUser(context, segments[1], failure);
    if (failure)
        return *failure;
    const auto* user = context.catalogue.user(userId);
    const auto* account = context.catalogue.account(userId);
    if (!user || !account)
        return notFound("User not found");
    if (segments.size() == 2)
        return entryReply(context.writer.profileEntry(*user));

    const auto& feed = segments[2];
    // These feeds need the caller signed in as their owner, answering 401 or 403 otherwise. The
    // rest are readable by anyone who names the user.
    const bool isPrivate = feed == "watch_later" || feed == "watch_history" || feed == "newsubscriptionvideos" || feed == "recommendations";
    if (isPrivate) {
        if (auto rejected = requireSignIn(context))
            return *rejected;
        if (context.user != userId)
            return forbidden("This feed belongs to another user");
    }

    if (segments.size() == 4) {
        // Single entries, at the addresses their self links name.
        if (feed == "subscriptions")
            for (const auto& subscription : account->subscriptions)
                if (subscription.id == segments[3])
                    return entryReply(context.writer.subscriptionEntry(*user, subscription));
        if (feed == "playlists")
            if (const auto* playlist = context.catalogue.playlist(segments[3]); playlist && playlist->owner == userId)
                return entryReply(context.writer.playlistEntry(*playlist));
        return notFound();
    }
    if (segments.size() != 3)
        return notFound();

    AtomWriter::FeedHeader header;
    header.id = "tag:youtube.com,2008:user:" + userId + ":" + feed;
    header.title = feed + " of " + user->displayName;
    if (feed == "uploads" || feed == "recommendations" || feed == "newsubscriptionvideos") {
        std::vector<const Video*> videos;
        if (feed == "uploads") {
            for (const auto& id : account->uploads)
                videos.push_back(context.catalogue.video(id));
        } else if (feed == "recommendations") {
            for (const auto& id : account->recommendations)
                videos.push_back(context.catalogue.video(id));
        } else {
            // Merges the uploads of every subscribed channel, newest first, and keeps the 100
            // newest before the time filter runs.
            for (const auto& subscription : account->subscriptions)
                if (const auto* channel = context.catalogue.account(subscription.channel))
                    for (const auto& id : channel->uploads)
                        videos.push_back(context.catalogue.video(id));
            std::stable_sort(videos.begin(), videos.end(), [](const Video* a, const Video* b) { return a->published > b->published; });
            if (videos.size() > 100)
                videos.resize(100);
        }
        if (auto failed = applyTime(context, videos))
            return *failed;
        // Only uploads honour orderby; recommendations keep their stored order and subscription
        // videos stay newest first.
        if (context.hasParam("orderby") && feed == "uploads")
            if (auto failed = applyOrder(context, videos, context.param("orderby"), {}))
                return *failed;
        return videoFeed(context, std::move(header), videos);
    }
    if (feed == "favorites")
        return listFeed(context, userId, feed, account->favorites, false);
    // watch_later is the only list that orderby can reverse.
    if (feed == "watch_later")
        return listFeed(context, userId, feed, account->watchLater, context.param("orderby") == "reversedPosition");
    if (feed == "watch_history")
        return listFeed(context, userId, feed, account->watchHistory, false);
    if (feed == "subscriptions") {
        header.kind = "subscription";
        // Subscriptions are rendered in stored order, which answerPost keeps newest first.
        return pagedFeed(context, std::move(header), account->subscriptions.size(),
            [&](std::size_t i) { return context.writer.subscriptionEntry(*user, account->subscriptions[i]); });
    }
    if (feed == "playlists") {
        header.kind = "playlistLink";
        return pagedFeed(context, std::move(header), account->playlists.size(),
            [&](std::size_t i) { return context.writer.playlistEntry(*context.catalogue.playlist(account->playlists[i])); });
    }
    return notFound("Unknown user feed");
}

Reply answerGet(Context& context, const std::vector<std::string>& segments)
{
    // A bad token fails every read, even of public feeds, while anonymous callers may read
    // everything that requires no sign-in.
    if (auto rejected = rejectBadToken(context))
        return *rejected;
    const auto& root = segments[0];
    const auto count = segments.size();
    if (root == "standardfeeds") {
        if (count == 2)
            return standardFeed(context, {}, segments[1]);
        if (count == 3) {
            const auto& region = segments[1];
            // A region must be exactly two uppercase letters, as in GB; anything else answers 400.
            if (region.size() != 2 || !std::isupper(static_cast<unsigned char>(region[0])) || !std::isupper(static_cast<unsigned char>(region[1])))
                return badRequest("Invalid region: " + region);
            return standardFeed(context, region, segments[2]);
        }
        return notFound();
    }
    if (root == "videos") {
        if (count == 1)
            return videoSearch(context);
        const auto* video = context.catalogue.video(segments[1]);
        if (!video)
            return notFound("Video not found");
        if (count == 2)
            return entryReply(context.writer.videoEntry(*video));
        if (count == 3 && segments[2] == "related")
            return relatedVideos(context, *video);
        if (count == 3 && segments[2] == "comments")
            return commentFeed(context, *video);
        if (count == 4 && segments[2] == "comments")
            for (const auto& comment : context.catalogue.comments(video->id))
                if (comment.id == segments[3])
                    return entryReply(context.writer.commentEntry(comment));
        return notFound();
    }
    if (root == "channels" && count == 1)
        return channelSearch(context);
    if (root == "charts" && count == 3 && segments[1] == "movies" && segments[2] == "trending")
        return movieChart(context);
    if (root == "events" && count == 1)
        return activityFeed(context);
    if (root == "users" && count >= 2)
        return userFeed(context, segments);
    if (root == "playlists" && count == 2) {
        const auto* playlist = context.catalogue.playlist(segments[1]);
        return playlist ? playlistFeed(context, *playlist) : notFound("Playlist not found");
    }
    return notFound();
}

std::vector<std::string> pathSegments(const std::string& path)
{
    // Paths outside /feeds/api/ yield no segments, which callers answer with 404. One trailing
    // slash is dropped, so /feeds/api/videos/ routes like /feeds/api/videos and the bare prefix
    // yields nothing.
    constexpr std::string_view prefix = "/feeds/api/";
    if (path.rfind(prefix, 0) != 0)
        return {};
    auto segments = split(std::string_view(path).substr(prefix.size()), '/');
    if (!segments.empty() && segments.back().empty())
        segments.pop_back();
    return segments;
}

// Each comma-separated candidate is trimmed of spaces and compared as is, quotes included. *
// matches any tag, and a missing header never matches.
bool matchesTag(const std::string& header, const std::string& tag)
{
    if (header.empty())
        return false;
    for (auto& candidate : split(header, ',')) {
        const auto first = candidate.find_first_not_of(' ');
        const auto last = candidate.find_last_not_of(' ');
        if (first == std::string::npos)
            continue;
        const auto trimmed = candidate.substr(first, last - first + 1);
        if (trimmed == "*" || trimmed == tag)
            return true;
    }
    return false;
}

void send(const httplib::Request& request, httplib::Response& response, Reply reply)
{
    // A 200 reply with a body but no tag gets one derived from the body.
    if (reply.status == 200 && reply.etag.empty() && !reply.body.empty())
        reply.etag = AtomWriter::entityTag(reply.body);
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_header("GData-Version", "2.1");
    if (!reply.etag.empty())
        response.set_header("ETag", reply.etag);
    if (!reply.location.empty())
        response.set_header("Location", reply.location);
    // Headers, ETag included, are set before this check, so a 304 carries them but no body. Only
    // 200 replies are conditional; errors and 201s are always sent in full.
    if (reply.status == 200 && !reply.etag.empty() && matchesTag(request.get_header_value("If-None-Match"), reply.etag)) {
        response.status = 304;
        return;
    }
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
}

std::optional<Reply> checkVersion(const httplib::Request& request)
{
    // A missing header is accepted; any version not starting with 2 answers 400.
    const auto version = request.get_header_value("GData-Version");
    if (!version.empty() && version[0] != '2')
        return badRequest("Unsupported GData-Version: " + version);
    return std::nullopt;
}

// The path of a feed address given as an absolute link (of any host) or a path.
std::string linkPath(const std::string& href)
{
    auto rest = href;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) {
        const auto slash = rest.find('/', scheme + 3);
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    }
    return rest.substr(0, rest.find('?'));
}

// Answers 201 with the entry document and its edit address as Location.
Reply created(const Context& context, std::string entry, const std::string& location)
{
    (void)context;
    auto reply = entryReply(std::move(entry), 201);
    reply.location = location;
    return reply;
}

Reply addToList(Context& context, const PostedEntry& posted, const std::string& owner, const std::string& listName, std::vector<ListItem>& list, bool allowDuplicates)
{
    // Accepts a posted entry of kind video, playlist or favorite that names a known video. With
    // allowDuplicates false, a video already in the list answers 400.
    if (!posted.hasKind("video") && !posted.hasKind("playlist") && !posted.hasKind("favorite"))
        return badRequest("Missing or wrong kind category: expected a video entry");
    const auto* video = context.catalogue.video(posted.videoId);
    if (!video)
        return badRequest("Invalid video id: " + posted.videoId);
    if (!allowDuplicates)
        for (const auto& item : list)
            if (item.videoId == video->id)
                return badRequest("Video already in " + listName + " list");
    ListItem item { context.catalogue.makeIdentifier(""), video->id, context.catalogue.referenceTime() };
    AtomWriter::VideoPlacement placement;
    // watch_later appends and reports its 1-based position, the list's new length. Other lists put
    // the new item first, matching their newest-first reading.
    if (listName == "watch_later") {
        list.push_back(item);
        placement.position = static_cast<int>(list.size());
    } else {
        list.insert(list.begin(), item);
    }
    const auto singular = listName == "favorites" ? std::string("favorite") : listName;
    placement.id = "tag:youtube.com,2008:user:" + owner + ":" + singular + ":" + item.entryId;
    placement.editLink = context.writer.userUri(owner) + "/" + listName + "/" + item.entryId;
    return created(context, context.writer.videoEntry(*video, placement), placement.editLink);
}

Reply answerPost(Context& context, const std::vector<std::string>& segments)
{
    // The checks run in a fixed order: sign-in, Atom content type, parsing, the write quota, text
    // length, then routing. An unauthenticated post therefore never reaches the parser.
    if (auto rejected = requireSignIn(context))
        return *rejected;
    // Lowercased and matched as a prefix, so a charset or type parameter after the media type is
    // allowed.
    const auto contentType = platform::asciiLowercased(context.request.get_header_value("Content-Type"));
    if (contentType.rfind("application/atom+xml", 0) != 0)
        return badRequest("Content-Type " + contentType + " is not a valid input type.");
    auto parsed = PostedEntry::parse(context.request.body);
    if (!parsed)
        return errorReply(400, "GData", "ParseException", parsed.error().localizedDescription());
    const auto& posted = *parsed;
    const auto& me = context.user;
    // Writes grow the catalogue, so they are limited like the service's quota did.
    if (context.catalogue.createdCount() >= kMaxCreatedEntries)
        return forbidden("too_many_recent_calls");
    if (posted.content.size() > kMaxTextBytes || posted.title.size() > kMaxTextBytes)
        return badRequest("The text is too long");
    const auto count = segments.size();

    if (count == 3 && segments[0] == "videos" && segments[2] == "comments") {
        const auto* video = context.catalogue.video(segments[1]);
        if (!video)
            return notFound("Video not found");
        if (!posted.hasKind("comment"))
            return badRequest("Missing or wrong kind category: expected a comment");
        // Content made only of spaces, tabs or line breaks counts as empty.
        if (posted.content.find_first_not_of(" \t\r\n") == std::string::npos)
            return badRequest("A comment needs content");
        Comment comment { context.catalogue.makeIdentifier(""), video->id, me, posted.content, {}, context.catalogue.referenceTime() };
        if (!posted.inReplyTo.empty()) {
            // The link names the comment answered: /feeds/api/videos/{video}/comments/{comment}.
            const auto target = split(linkPath(posted.inReplyTo), '/');
            const auto& comments = context.catalogue.comments(video->id);
            const bool known = target.size() == 7 && target[3] == "videos" && target[4] == video->id && target[5] == "comments"
                && std::any_of(comments.begin(), comments.end(), [&](const Comment& c) { return c.id == target[6]; });
            if (!known)
                return badRequest("Invalid in-reply-to link: " + posted.inReplyTo);
            comment.replyTo = target[6];
        }
        // New comments are appended, so the stored list runs oldest first and commentFeed reads it
        // backwards.
        context.catalogue.comments(video->id).push_back(comment);
        return created(context, context.writer.commentEntry(comment), context.writer.commentsUrl(video->id) + "/" + comment.id);
    }
    if (count == 3 && segments[0] == "videos" && segments[2] == "ratings") {
        auto* video = context.catalogue.video(segments[1]);
        if (!video)
            return notFound("Video not found");
        if (!posted.hasKind("rating"))
            return badRequest("Missing or wrong kind category: expected a rating");
        if (posted.rating != "like" && posted.rating != "dislike")
            return badRequest("Invalid rating value: " + posted.rating);
        const bool like = posted.rating == "like";
        auto& ratings = context.catalogue.account(me)->ratings;
        // The caller's earlier vote on this video is undone before the new one counts. Liking
        // twice leaves likes unchanged, and switching moves one vote from dislikes to likes.
        if (const auto previous = ratings.find(video->id); previous != ratings.end())
            --(previous->second ? video->likes : video->dislikes);
        ratings[video->id] = like;
        ++(like ? video->likes : video->dislikes);
        return created(context, context.writer.ratingEntry(video->id, me, like), context.writer.videoUrl(video->id) + "/ratings");
    }
    if (count == 3 && segments[0] == "users") {
        // Posting to another user's lists is a 403; both default and the caller's own name are
        // accepted.
        if (segments[1] != "default" && segments[1] != me)
            return forbidden("Cannot change another user's lists");
        auto* account = context.catalogue.account(me);
        const auto& feed = segments[2];
        if (feed == "favorites")
            return addToList(context, posted, me, "favorites", account->favorites, false);
        if (feed == "watch_later")
            return addToList(context, posted, me, "watch_later", account->watchLater, false);
        if (feed == "playlists") {
            if (!posted.hasKind("playlist"))
                return badRequest("Missing or wrong kind category: expected a playlist");
            if (posted.title.find_first_not_of(" \t\r\n") == std::string::npos)
                return badRequest("A playlist needs a title");
            Playlist playlist;
            // The id is PL followed by the first 16 characters of a fresh identifier.
            playlist.id = "PL" + context.catalogue.makeIdentifier("").substr(0, 16);
            playlist.owner = me;
            playlist.title = posted.title;
            playlist.summary = posted.content;
            playlist.published = context.catalogue.referenceTime();
            const auto& added = context.catalogue.addPlaylist(std::move(playlist));
            return created(context, context.writer.playlistEntry(added), context.writer.userUri(me) + "/playlists/" + added.id);
        }
        if (feed == "subscriptions") {
            if (!posted.hasKind("subscription"))
                return badRequest("Missing or wrong kind category: expected a subscription");
            // The target must be an existing user other than the caller and not already
            // subscribed, or the post answers 400.
            if (!context.catalogue.user(posted.username))
                return badRequest("Invalid username: " + posted.username);
            if (posted.username == me)
                return badRequest("Cannot subscribe to your own channel");
            for (const auto& subscription : account->subscriptions)
                if (subscription.channel == posted.username)
                    return badRequest("Subscription already exists");
            Subscription subscription { context.catalogue.makeIdentifier(""), posted.username, context.catalogue.referenceTime() };
            // New subscriptions go first, so the subscriptions feed reads newest first.
            account->subscriptions.insert(account->subscriptions.begin(), subscription);
            return created(context, context.writer.subscriptionEntry(*context.catalogue.user(me), subscription),
                context.writer.userUri(me) + "/subscriptions/" + subscription.id);
        }
        // Any other user feed, uploads for one, answers 405.
        return errorReply(405, "GData", "MethodNotAllowed", "This feed does not accept posts");
    }
    // Playlist items always append and may repeat a video, unlike favorites and watch_later. The
    // new entry's position is the playlist's new length.
    if (count == 2 && segments[0] == "playlists") {
        auto* playlist = context.catalogue.playlist(segments[1]);
        if (!playlist)
            return notFound("Playlist not found");
        if (playlist->owner != me)
            return forbidden("Cannot change another user's playlist");
        if (!posted.hasKind("video") && !posted.hasKind("playlist"))
            return badRequest("Missing or wrong kind category: expected a video entry");
        const auto* video = context.catalogue.video(posted.videoId);
        if (!video)
            return badRequest("Invalid video id: " + posted.videoId);
        ListItem item { context.catalogue.makeIdentifier(""), video->id, context.catalogue.referenceTime() };
        playlist->items.push_back(item);
        AtomWriter::VideoPlacement placement;
        placement.id = "tag:youtube.com,2008:playlist:" + playlist->id + ":" + item.entryId;
        placement.editLink = context.state.baseUrl() + "/feeds/api/playlists/" + playlist->id + "/" + item.entryId;
        placement.position = static_cast<int>(playlist->items.size());
        return created(context, context.writer.videoEntry(*video, placement), placement.editLink);
    }
    return errorReply(405, "GData", "MethodNotAllowed", "This address does not accept posts");
}

// Removes the item with the entry ID whose tag matches; the reply says what happened.
template<typename T, typename TagOf>
std::optional<Reply> eraseEntry(std::vector<T>& items, const std::string& entryId, const std::string& ifMatch, TagOf tagOf, std::string T::*idField)
{
    // Only the first item with the id is considered. An empty If-Match skips the version check; a
    // non-matching one answers 412 and keeps the item. When nothing matches it returns nothing, so
    // each caller picks its own 404 text.
    for (auto it = items.begin(); it != items.end(); ++it) {
        if ((*it).*idField != entryId)
            continue;
        if (!ifMatch.empty() && !matchesTag(ifMatch, tagOf(*it)))
            return errorReply(412, "GData", "VersionConflictException", "Entry has been modified");
        items.erase(it);
        // A default Reply is a 200 with an empty body.
        Reply reply;
        return reply;
    }
    return std::nullopt;
}

Reply answerDelete(Context& context, const std::vector<std::string>& segments)
{
    if (auto rejected = requireSignIn(context))
        return *rejected;
    const auto& me = context.user;
    const auto ifMatch = context.request.get_header_value("If-Match");
    const auto count = segments.size();
    // Builds a tag function per list that renders the item as its list entry and takes that
    // entry's gd:etag. If-Match is thus compared with a tag recomputed at delete time rather than
    // a stored one.
    auto listTag = [&](const std::string& owner, const std::string& singular) {
        return [&, owner, singular](const ListItem& item) {
            const auto* video = context.catalogue.video(item.videoId);
            const auto entry = context.writer.videoEntry(*video, { "tag:youtube.com,2008:user:" + owner + ":" + singular + ":" + item.entryId, "x", {} });
            return entryReply(entry).etag;
        };
    };

    // Deletes from the caller's own lists; another user's name answers 403, and default stands for
    // the caller.
    if (count == 4 && segments[0] == "users") {
        if (segments[1] != "default" && segments[1] != me)
            return forbidden("Cannot change another user's lists");
        auto* account = context.catalogue.account(me);
        const auto* user = context.catalogue.user(me);
        const auto& feed = segments[2];
        const auto& entryId = segments[3];
        std::optional<Reply> result;
        if (feed == "favorites")
            result = eraseEntry(account->favorites, entryId, ifMatch, listTag(me, "favorite"), &ListItem::entryId);
        else if (feed == "watch_later")
            result = eraseEntry(account->watchLater, entryId, ifMatch, listTag(me, "watch_later"), &ListItem::entryId);
        else if (feed == "watch_history")
            result = eraseEntry(account->watchHistory, entryId, ifMatch, listTag(me, "watch_history"), &ListItem::entryId);
        else if (feed == "subscriptions")
            result = eraseEntry(account->subscriptions, entryId, ifMatch,
                [&](const Subscription& s) { return entryReply(context.writer.subscriptionEntry(*user, s)).etag; }, &Subscription::id);
        else if (feed == "playlists") {
            // Deleting a playlist link removes the playlist itself. One that is missing or not the
            // caller's answers 404 rather than 403.
            const auto* playlist = context.catalogue.playlist(entryId);
            if (!playlist || playlist->owner != me)
                return notFound("Playlist not found");
            if (!ifMatch.empty() && !matchesTag(ifMatch, entryReply(context.writer.playlistEntry(*playlist)).etag))
                return errorReply(412, "GData", "VersionConflictException", "Entry has been modified");
            context.catalogue.removePlaylist(entryId);
            return Reply {};
        }
        return result ? *result : notFound("Entry not found");
    }
    if (count == 3 && segments[0] == "playlists") {
        auto* playlist = context.catalogue.playlist(segments[1]);
        if (!playlist)
            return notFound("Playlist not found");
        if (playlist->owner != me)
            return forbidden("Cannot change another user's playlist");
        // Playlist items are tagged from their playlist entry id, the same form playlistFeed
        // renders.
        auto tagOf = [&](const ListItem& item) {
            return entryReply(context.writer.videoEntry(*context.catalogue.video(item.videoId),
                { "tag:youtube.com,2008:playlist:" + playlist->id + ":" + item.entryId, "x", {} })).etag;
        };
        auto result = eraseEntry(playlist->items, segments[2], ifMatch, tagOf, &ListItem::entryId);
        return result ? *result : notFound("Entry not found");
    }
    if (count == 4 && segments[0] == "videos" && segments[2] == "comments") {
        if (!context.catalogue.video(segments[1]))
            return notFound("Video not found");
        auto& comments = context.catalogue.comments(segments[1]);
        // Any comment with this id written by someone else answers 403 before eraseEntry runs.
        for (const auto& comment : comments)
            if (comment.id == segments[3] && comment.author != me)
                return forbidden("Only the author may delete a comment");
        auto result = eraseEntry(comments, segments[3], ifMatch,
            [&](const Comment& c) { return entryReply(context.writer.commentEntry(c)).etag; }, &Comment::id);
        return result ? *result : notFound("Comment not found");
    }
    return errorReply(405, "GData", "MethodNotAllowed", "This address cannot be deleted");
}

} // namespace

void FeedService::get(const httplib::Request& request, httplib::Response& response)
{
    if (auto failure = checkVersion(request))
        return send(request, response, *failure);
    const auto segments = pathSegments(request.path);
    if (segments.empty())
        return send(request, response, notFound());
    // The shared lock lets reads overlap one another but never a post or remove, and it is held
    // until the answer is sent.
    std::shared_lock lock(m_state.catalogueMutex());
    // The query is everything after the first '?' of the raw target, still encoded.
    Context context { request, m_state, m_state.catalogue(), AtomWriter(m_state.catalogue(), m_state.baseUrl()),
        request.target.find('?') == std::string::npos ? std::string() : request.target.substr(request.target.find('?') + 1),
        Context::Caller::Anonymous, {} };
    identify(context);
    send(request, response, answerGet(context, segments));
}

void FeedService::post(const httplib::Request& request, httplib::Response& response)
{
    if (auto failure = checkVersion(request))
        return send(request, response, *failure);
    const auto segments = pathSegments(request.path);
    if (segments.empty())
        return send(request, response, notFound());
    // Writes take the catalogue lock exclusively. Their context gets an empty query, so no
    // parameter reaches the write handlers.
    std::unique_lock lock(m_state.catalogueMutex());
    Context context { request, m_state, m_state.catalogue(), AtomWriter(m_state.catalogue(), m_state.baseUrl()), {}, Context::Caller::Anonymous, {} };
    identify(context);
    send(request, response, answerPost(context, segments));
}

void FeedService::remove(const httplib::Request& request, httplib::Response& response)
{
    const auto segments = pathSegments(request.path);
    if (segments.empty())
        return send(request, response, notFound());
    std::unique_lock lock(m_state.catalogueMutex());
    Context context { request, m_state, m_state.catalogue(), AtomWriter(m_state.catalogue(), m_state.baseUrl()), {}, Context::Caller::Anonymous, {} };
    identify(context);
    auto reply = answerDelete(context, segments);
    // Clearing the tag keeps ETag out of delete answers, and with it any 304.
    reply.etag.clear();
    send(request, response, std::move(reply));
}

} // namespace sim
