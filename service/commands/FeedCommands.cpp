/*
 * Registers the feed, search, video, comments, related and channel commands. Each action turns its
 * options into a FeedRequest, or into a start call for one entry, and runs it synchronously. A
 * YCYoutubeService is created with an AnswerWaiter as its delegate and a load is started. The
 * waiter then spins the main run loop until a delegate callback sets its answered flag or the
 * time-out passes. Lists load page by page up to --pages and print as JSON or a text table through
 * EntryJson; single entries print as a field/value table.
 */
#include "service/commands/FeedCommands.h"

#include "core/YCRegionService.h"
#include "core/VideoArguments.h"
#include "platform/cli/NumberRange.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/RunLoop.h"
#include "service/FeedAccountSession.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCYoutubeService.h"
#include "service/commands/EntryJson.h"
#include "service/commands/VideoIDArgument.h"
#include "service/commands/FeedNameTable.h"
#include "service/commands/TextTable.h"

#include <ostream>
#include <variant>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;
using platform::gdata::Entry;

// The fetcher has its own time-outs; this only guards against a reply that never comes.
constexpr std::chrono::seconds kAnswerTimeout { 300 };

// Receives one answer of a service at a time and lets the command wait for it on the
// main run loop.
class AnswerWaiter final : public YCYoutubeServiceDelegate {
public:
    // Each page's answer overwrites both the entries and the error, so an earlier error does not
    // linger after a later success.
    void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>& feeds, const std::optional<platform::Error>& error) override
    {
        m_entries = feeds;
        m_error = error;
        m_answered = true;
    }

    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& object, const std::optional<platform::Error>& error) override
    {
        m_object = object;
        m_error = error;
        m_answered = true;
    }

    // False when no answer came in time.
    bool wait()
    {
        // The flag is cleared after each wait, so the next page's wait blocks until a new answer
        // instead of returning at once on the previous one.
        const bool answered = platform::RunLoop::main().runUntil([this] { return m_answered; }, kAnswerTimeout);
        m_answered = false;
        return answered;
    }

    const std::optional<FeedEntries>& entries() const { return m_entries; }
    // Returns null when the fetched object holds another alternative of the variant, which
    // fetchOne reports as an answer without an entry.
    std::shared_ptr<const Entry> entry() const
    {
        const auto* entry = std::get_if<std::shared_ptr<const Entry>>(&m_object);
        return entry ? *entry : nullptr;
    }
    const std::optional<platform::Error>& error() const { return m_error; }

private:
    bool m_answered { false };
    std::optional<FeedEntries> m_entries;
    FetchedObject m_object;
    std::optional<platform::Error> m_error;
};

std::string errorText(const platform::Error& error)
{
    // The expired session's error says it all in its domain, as the screens show it.
    if (error.domain() == kSessionExpiredErrorDomain)
        return error.domain();
    return error.localizedDescription();
}

int failWithoutAnswer(CommandContext& context)
{
    return context.fail("the service did not answer");
}

// Options shared by every list command; the struct lives inside each command's own options.
struct ListOptions {
    int pageSize { 0 }; // 0: the list's own
    // The default of 1 loads only the first page.
    int pages { 1 };
};

// The range checks reject out-of-range values given on the command line. When --page-size is left
// out, pageSize keeps 0 and runList falls back to the request's size.
void addListOptions(CLI::App* command, const std::shared_ptr<ListOptions>& options)
{
    command->add_option("--page-size", options->pageSize, "Entries per page (1 to 50)")->check(platform::cli::NumberRange(1, 50));
    command->add_option("--pages", options->pages, "Pages to load (1 to 40)")->check(platform::cli::NumberRange(1, 40));
}

// In JSON each entry uses its own kind when it names one (feedEntryKindOf) and the list's kind
// otherwise. The table uses the list's kind for every row so that rows match the headers. The
// footer reads, for example, "24 entries of 300; more to load with --pages".
void printList(CommandContext& context, FeedEntryKind listKind, const FeedEntries& entries, const YCYoutubeService& service)
{
    if (context.json()) {
        auto list = nlohmann::json::array();
        for (const auto& entry : entries)
            list.push_back(entryJson(*entry, feedEntryKindOf(*entry, listKind)));
        context.emit({ { "kind", feedEntryKindName(listKind) }, { "entries", list }, { "totalCount", service.totalCount() },
            { "hasMore", service.hasMore() } });
        return;
    }
    TextTable table(entryTableHeaders(listKind));
    for (const auto& entry : entries)
        table.addRow(entryTableRow(*entry, listKind));
    table.print(context.out());
    context.out() << entries.size() << (entries.size() == 1 ? " entry" : " entries") << " of " << service.totalCount()
                  << (service.hasMore() ? "; more to load with --pages" : "") << '\n';
}

// Runs a list: its first page, then further pages while there are more and more are asked for.
int runList(CommandContext& context, const FeedRequest& request, const ListOptions& options)
{
    // A fresh waiter and service per run, so no answer from another command can satisfy this wait.
    auto waiter = std::make_shared<AnswerWaiter>();
    auto service = YCYoutubeService::create(waiter);
    // Without --page-size, watch_later asks for 50 per page; with --page-size 10 it asks for 10.
    service->setPageSize(options.pageSize > 0 ? options.pageSize : request.pageSize);
    service->setPaging(request.paging);
    service->setAuthRequired(request.authRequired);
    platform::gdata::Query query(request.address);
    for (const auto& [name, value] : request.parameters)
        query.setParameter(name, value);

    FeedEntries entries;
    service->loadWithQuery(std::move(query));
    // `page` counts received answers. With --pages 3 and more available, the loop waits for page
    // 1, calls loadMore, waits for page 2, calls loadMore, and breaks after page 3. A failure on
    // any page ends the command, and entries already gathered are not printed.
    for (int page = 1;; ++page) {
        if (!waiter->wait())
            return failWithoutAnswer(context);
        if (waiter->error())
            return context.fail(errorText(*waiter->error()));
        // An answer without entries adds nothing and still counts as a page.
        for (const auto& entry : waiter->entries().value_or(FeedEntries {})) {
            // The activity list leaves out new subscriptions, as the channel page does.
            if (request.kind == FeedEntryKind::Activity && entry->userEventType() == "user_subscription_added")
                continue;
            entries.push_back(entry);
        }
        // Stops early when the service reports no more, however many pages were asked for.
        if (page >= options.pages || !service->hasMore())
            break;
        service->loadMore();
    }
    // The total count and hasMore printed are those the service holds after the last page.
    printList(context, request.kind, entries, *service);
    return kSuccess;
}

// Fetches one entry: a single video or a profile.
std::variant<std::shared_ptr<const Entry>, int> fetchOne(CommandContext& context, const std::function<void(YCYoutubeService&)>& start)
{
    // `start` chooses how the load begins. The result is either the entry or the exit status that
    // context.fail returned, and callers check the int alternative first.
    auto waiter = std::make_shared<AnswerWaiter>();
    auto service = YCYoutubeService::create(waiter);
    start(*service);
    if (!waiter->wait())
        return failWithoutAnswer(context);
    if (waiter->error())
        return context.fail(errorText(*waiter->error()));
    if (!waiter->entry())
        return context.fail("the service answered without an entry");
    return waiter->entry();
}

void printOne(CommandContext& context, const Entry& entry, FeedEntryKind kind)
{
    auto json = entryJson(entry, kind);
    if (context.json()) {
        context.emit({ { "kind", feedEntryKindName(kind) }, { "entries", nlohmann::json::array({ json }) }, { "totalCount", 1 }, { "hasMore", false } });
        return;
    }
    // The description is added only to the text table; the JSON branch has already returned
    // without it.
    if (kind == FeedEntryKind::Video)
        json["description"] = YCFeedStringGenerator::descriptionOfVideo(entry);
    TextTable table({ "Field", "Value" }, 200);
    // Strings print bare and null prints as an empty cell. Any other value prints as its JSON
    // text, so a viewCount of 1234 shows as 1234.
    for (const auto& [name, value] : json.items())
        table.addRow({ name, value.is_string() ? value.get<std::string>() : value.is_null() ? std::string() : value.dump() });
    table.print(context.out());
}

int userError(CommandContext& context, const std::string& user)
{
    // Rejects an empty ID, an ID over 256 characters, and one with whitespace or with characters
    // that delimit parts of a URL. Callers compare the result with kSuccess.
    if (user.empty() || user.size() > 256 || user.find_first_of(" \t\r\n/?#&") != std::string::npos)
        return context.fail("\"" + user + "\" is not a user ID", kUsage);
    return kSuccess;
}

// A region name or code of the region table in any case, or else the text as a code.
std::optional<std::string> regionCodeOf(const std::string& region)
{
    // A known region name is mapped to its code through the region table; any other text passes
    // through unchanged, so "--region XY" sends XY.
    const auto& service = YCRegionService::sharedInstance();
    if (auto name = service.regionNamed(region))
        return service.regionDict().at(*name).stringValue();
    return region;
}

struct FeedOptions {
    std::string name;
    std::string region;
    std::string time;
    ListOptions list;
};

void registerFeed(platform::cli::CommandRegistry& registry)
{
    // The options object is shared by the action and the option bindings; CLI parsing fills it
    // before the action reads it.
    auto options = std::make_shared<FeedOptions>();
    auto* feed = registry.addCommand("feed", "List a feed of the service: " + FeedNameTable::shared().usages() + ", or an address", [options](CommandContext& context) {
        FeedNameOptions nameOptions;
        if (!options->region.empty())
            nameOptions.regionCode = regionCodeOf(options->region);
        if (!options->time.empty())
            nameOptions.time = options->time;
        auto request = FeedNameTable::shared().resolve(options->name, nameOptions);
        // A name refuses with kFailure when the list cannot be had now (an account list
        // while nobody is signed in); anything else is a wrong name.
        if (!request)
            return context.fail(request.error().localizedDescription(), request.error().code() == kFailure ? kFailure : kUsage);
        return runList(context, *request, options->list);
    });
    feed->add_option("NAME", options->name, "A feed name or an address on the feed host")->required();
    feed->add_option("--region", options->region, "Region code or name (default: the chosen region)");
    feed->add_option("--time", options->time, "today, this_week, this_month or all_time");
    // The aliasing constructor shares ownership of `options` while pointing at its `list` member,
    // so the ListOptions lives as long as the command does.
    addListOptions(feed, std::shared_ptr<ListOptions>(options, &options->list));
}

struct SearchOptions {
    std::string text;
    bool channels { false };
    std::string order;
    std::string time;
    std::string duration;
    ListOptions list;
};

void registerSearch(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<SearchOptions>();
    auto* search = registry.addCommand("search", "Search videos (or channels)", [options](CommandContext& context) {
        if (platform::cli::isBlank(options->text))
            return context.fail("the search text is empty", kUsage);
        FeedRequest request;
        // A channel search sends only the search text; the video filters are refused rather than
        // ignored.
        if (options->channels) {
            if (!options->order.empty() || !options->time.empty() || !options->duration.empty())
                return context.fail("--order, --time and --duration narrow video searches only", kUsage);
            request.address = FeedAddresses::channelSearch();
            request.kind = FeedEntryKind::Channel;
            request.parameters.emplace_back("q", options->text);
            return runList(context, request, options->list);
        }
        // The defaults go through the same choice checks as given values and always pass them.
        const std::string order = options->order.empty() ? "relevance" : options->order;
        const std::string time = options->time.empty() ? "all_time" : options->time;
        for (auto check : { checkChoice("order", order, { "relevance", "published", "viewCount", "rating" }),
                 checkChoice("time", time, { "all_time", "today", "this_week", "this_month" }) }) {
            if (!check)
                return context.fail(check.error().localizedDescription(), kUsage);
        }
        if (!options->duration.empty()) {
            if (auto check = checkChoice("duration", options->duration, { "short", "medium", "long" }); !check)
                return context.fail(check.error().localizedDescription(), kUsage);
        }
        request.address = FeedAddresses::videoSearch();
        // The time and order parameters are always sent, with their defaults when not given.
        request.parameters = { { "q", options->text }, { "time", time }, { "orderby", order } };
        // The default duration filter sends no parameter at all.
        if (!options->duration.empty())
            request.parameters.emplace_back("duration", options->duration);
        return runList(context, request, options->list);
    });
    search->add_option("TEXT", options->text, "What to search for")->required();
    search->add_flag("--channels", options->channels, "Search channels instead of videos");
    search->add_option("--order", options->order, "relevance (default), published, viewCount or rating");
    search->add_option("--time", options->time, "all_time (default), today, this_week or this_month");
    search->add_option("--duration", options->duration, "short (< 4 min), medium or long (> 20 min); default: any");
    addListOptions(search, std::shared_ptr<ListOptions>(options, &options->list));
}

struct VideoOptions {
    std::string id;
    ListOptions list;
};

void registerVideoCommands(platform::cli::CommandRegistry& registry)
{
    auto video = std::make_shared<VideoOptions>();
    auto* videoCommand = registry.addCommand("video", "Show one video", [video](CommandContext& context) {
        const auto id = videoIDArgument(context, video->id);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        // `id` is captured by reference, which holds because fetchOne runs `start` before
        // returning.
        auto fetched = fetchOne(context, [&](YCYoutubeService& service) { service.fetchSingleVideo(std::get<std::string>(id)); });
        if (auto* status = std::get_if<int>(&fetched))
            return *status;
        printOne(context, *std::get<0>(fetched), FeedEntryKind::Video);
        return kSuccess;
    });
    videoCommand->add_option("ID", video->id, "Video ID or link")->required();

    auto comments = std::make_shared<VideoOptions>();
    auto* commentsCommand = registry.addCommand("comments", "List the comments of a video", [comments](CommandContext& context) {
        const auto id = videoIDArgument(context, comments->id);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        // The comment list lives at the address the video names.
        auto fetched = fetchOne(context, [&](YCYoutubeService& service) { service.fetchSingleVideo(std::get<std::string>(id)); });
        if (auto* status = std::get_if<int>(&fetched))
            return *status;
        const auto& video = *std::get<0>(fetched);
        // A video without a comment address gets the localized comments-disabled text and fails.
        const auto address = YCFeedStringGenerator::commentURLOfVideo(video);
        if (!address)
            return context.fail(platform::LanguageSwitcher::shared().localizedString("Comment_Disabled_Detail"));
        FeedRequest request;
        request.address = *address;
        request.kind = FeedEntryKind::Comment;
        // The uploader reads the comments of an own video signed in.
        auto session = FeedAccountSession::shared();
        // Auth is required only when the signed-in user name equals the video's author ID; anyone
        // else's comments load without it.
        request.authRequired = session->isSignedIn() && session->userName() == YCFeedStringGenerator::authorIdOfVideo(video);
        return runList(context, request, comments->list);
    });
    commentsCommand->add_option("ID", comments->id, "Video ID or link")->required();
    addListOptions(commentsCommand, std::shared_ptr<ListOptions>(comments, &comments->list));

    auto related = std::make_shared<VideoOptions>();
    auto* relatedCommand = registry.addCommand("related", "List the videos related to a video", [related](CommandContext& context) {
        const auto id = videoIDArgument(context, related->id);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        FeedRequest request;
        // Only the address is set; the kind, page size and paging are those of a default
        // FeedRequest.
        request.address = FeedAddresses::relatedVideos(std::get<std::string>(id));
        return runList(context, request, related->list);
    });
    relatedCommand->add_option("ID", related->id, "Video ID or link")->required();
    addListOptions(relatedCommand, std::shared_ptr<ListOptions>(related, &related->list));
}

struct ChannelOptions {
    std::string user;
    std::string list;
    ListOptions listOptions;
};

constexpr int kChannelProfileTag = 100000;

void registerChannel(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<ChannelOptions>();
    auto* channel = registry.addCommand("channel", "Show a channel, or list its uploads, playlists or activity", [options](CommandContext& context) {
        // The user ID is checked before any request is made, for both the profile and the lists.
        if (int status = userError(context, options->user); status != kSuccess)
            return status;
        if (options->list.empty()) {
            auto fetched = fetchOne(context, [&](YCYoutubeService& service) {
                // The profile has to arrive as a single object for fetchOne to find its entry, so
                // the result type and paging are set before the load starts.
                service.setTag(kChannelProfileTag);
                service.setResultType(YCYoutubeService::Object);
                service.setPaging(false);
                service.loadWithQuery(platform::gdata::Query(FeedAddresses::userProfile(options->user)));
            });
            if (auto* status = std::get_if<int>(&fetched))
                return *status;
            printOne(context, *std::get<0>(fetched), FeedEntryKind::Profile);
            return kSuccess;
        }
        FeedRequest request;
        // List names are matched exactly. Uploads keep the request's default kind, and activity
        // asks for inline videos and requires auth.
        if (options->list == "uploads") {
            request.address = FeedAddresses::userFeed(options->user, "uploads");
        } else if (options->list == "playlists") {
            request.address = FeedAddresses::userFeed(options->user, "playlists");
            request.kind = FeedEntryKind::Playlist;
        } else if (options->list == "activity") {
            request.address = FeedAddresses::activity(options->user);
            request.parameters.emplace_back("inline", "true");
            request.kind = FeedEntryKind::Activity;
            request.authRequired = true;
        } else {
            return context.fail("unknown channel list \"" + options->list + "\" (uploads, playlists or activity)", kUsage);
        }
        return runList(context, request, options->listOptions);
    });
    channel->add_option("USER", options->user, "The channel's user ID")->required();
    channel->add_option("LIST", options->list, "uploads, playlists or activity");
    addListOptions(channel, std::shared_ptr<ListOptions>(options, &options->listOptions));
}

} // namespace

// Each command registers its own options and action with the registry, in this order.
void registerFeedCommands(platform::cli::CommandRegistry& registry)
{
    registerFeed(registry);
    registerSearch(registry);
    registerVideoCommands(registry);
    registerChannel(registry);
}

} // namespace kinora
