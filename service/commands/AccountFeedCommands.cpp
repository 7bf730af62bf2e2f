/*
 * Registers the commands that read or change the signed-in account: whoami, subscriptions with
 * list, add and rm, comment, rate, add and playlist-new. The writes create a fresh
 * YCYoutubeService per operation with a Waiter as its delegate, start one call and block in
 * account::waitFor until the Waiter records an answer; perform wraps this and turns a time-out or
 * a reported error into a failed command through account::failWithError. whoami waits on the
 * shared session, and subscription changes go through the shared subscription service and are
 * observed through its success and failure notifications. Blank-text checks run before the sign-in
 * check, and the sign-in check before any service call the command makes.
 */
#include "service/commands/AccountFeedCommands.h"

#include "core/VideoArguments.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gdata/Query.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCSubscriptionService.h"
#include "service/YCYouTubeSessionService.h"
#include "service/YCYoutubeService.h"
#include "service/commands/AccountCommandSupport.h"
#include "service/commands/EntryJson.h"
#include "service/commands/VideoIDArgument.h"

#include <memory>
#include <optional>
#include <ostream>
#include <variant>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;
using platform::cli::terminalSafe;
using Entry = platform::gdata::Entry;

// Collects what one feed service reports, for a command that waits for it.
class Waiter final : public YCYoutubeServiceDelegate {
public:
    // Entries accumulate across pages while error is replaced by each page's outcome, so a later
    // page that fails keeps the earlier entries but sets the error that perform reports.
    void serviceDidLoadFeeds(YCYoutubeService& service, const std::optional<FeedEntries>& entries, const std::optional<platform::Error>& e) override
    {
        if (entries)
            this->entries.insert(this->entries.end(), entries->begin(), entries->end());
        error = e;
        // Every page of the list, unless asked for the first only.
        if (!e && allPages && service.hasMore()) {
            service.loadMore();
            return;
        }
        done = true;
    }
    // Only an entry result is kept; a feed or nothing leaves object null, which fetchVideo and the
    // reply lookup report as not found.
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& fetched, const std::optional<platform::Error>& e) override
    {
        if (const auto* entry = std::get_if<std::shared_ptr<const Entry>>(&fetched))
            object = *entry;
        error = e;
        done = true;
    }
    void serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>& e) override
    {
        error = e;
        done = true;
    }

    // False when kServiceTimeout, sixty seconds, passes before any callback set done.
    bool wait() { return account::waitFor([this] { return done; }, account::kServiceTimeout); }

    bool allPages { true };
    bool done { false };
    // entries collects every page of a list; object holds the entry of a one-object fetch or an
    // insert.
    FeedEntries entries;
    std::shared_ptr<const Entry> object;
    std::optional<platform::Error> error;
};

// Runs one service operation and waits for its answer; the error (or a time-out) as a
// failed command, nothing when it succeeded.
std::optional<int> perform(CommandContext& context, Waiter& waiter, const std::function<void(YCYoutubeService&)>& start,
    const std::shared_ptr<Waiter>& delegate)
{
    // The service receives the Waiter only weakly; the caller's shared_ptr in delegate keeps it
    // alive, and at every call site waiter and delegate are the same object.
    auto service = YCYoutubeService::create(delegate);
    start(*service);
    // A time-out is checked first, so the error is looked at only once an answer has arrived.
    if (!waiter.wait())
        return context.fail("the service did not answer in time");
    if (waiter.error)
        return account::failWithError(context, *waiter.error);
    return std::nullopt;
}

// On success video holds the fetched entry and the result is empty; on failure video is left
// unchanged.
std::optional<int> fetchVideo(CommandContext& context, const std::string& videoID, std::shared_ptr<const Entry>& video)
{
    auto waiter = std::make_shared<Waiter>();
    if (auto failed = perform(context, *waiter, [&](YCYoutubeService& s) { s.fetchSingleVideo(videoID); }, waiter))
        return failed;
    // An answer without an entry, for example a feed, counts as a missing video.
    if (!waiter->object)
        return context.fail("no video " + videoID);
    video = waiter->object;
    return std::nullopt;
}

// An insert and its answer.
int insert(CommandContext& context, const std::function<void(YCYoutubeService&)>& start, const std::string& done)
{
    auto waiter = std::make_shared<Waiter>();
    if (auto failed = perform(context, *waiter, start, waiter))
        return *failed;
    // The JSON id is the returned entry's identifier, or an empty string when the insert answered
    // with a feed or nothing.
    if (context.json())
        context.emit({ { "done", done }, { "id", waiter->object ? waiter->object->identifier() : std::string() } });
    else
        context.out() << terminalSafe(done) << '\n';
    return kSuccess;
}

std::string localized(const std::string& key)
{
    return platform::LanguageSwitcher::shared().localizedString(key);
}

// Prints a failed profile load the way the application shows it.
int profileFailure(CommandContext& context, std::size_t alertsBefore, bool wasSignedIn)
{
    // Only alerts raised since the load began are examined, from index alertsBefore on; with 3
    // alerts before and 5 after, indexes 3 and 4 are checked and the first AlertView among them
    // supplies the message.
    const auto& history = platform::ui::AlertPresenter::shared().history();
    for (std::size_t i = alertsBefore; i < history.size(); ++i) {
        if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(history[i]))
            return context.fail(alert->title() + ": " + alert->message());
    }
    // No alert was shown, but a session that was signed in no longer is, so the failure is printed
    // with the expired-session text.
    if (wasSignedIn && !YCYouTubeSessionService::sharedService()->isSignedIn())
        return context.fail(kSessionExpiredErrorDomain);
    return context.fail("the profile could not be loaded");
}

void registerWhoAmI(platform::cli::CommandRegistry& registry)
{
    registry.addCommand("whoami", "Show the signed-in user's profile", [](CommandContext& context) {
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        auto session = YCYouTubeSessionService::sharedService();
        // Counted before loading so that profileFailure looks only at alerts this load raised.
        const auto alertsBefore = platform::ui::AlertPresenter::shared().history().size();
        session->loadUserProfile();
        if (!account::waitFor([&] { return !session->loadingProfile(); }, account::kServiceTimeout))
            return context.fail("the service did not answer in time");
        const auto profile = session->profile();
        // A finished load without a profile is a failure; requireSignedIn passed above, hence
        // wasSignedIn is true.
        if (!profile)
            return profileFailure(context, alertsBefore, true);
        if (context.json()) {
            // The same fields as a profile in the feed commands.
            context.emit(entryJson(*profile, FeedEntryKind::Profile));
            return kSuccess;
        }
        // An absent count prints as "-" rather than as zero.
        auto count = [](std::optional<std::int64_t> value) { return value ? std::to_string(*value) : std::string("-"); };
        auto& out = context.out();
        out << "User name:    " << terminalSafe(profile->username()) << '\n';
        // The space between the names is written only when a last name exists, so a first name "A"
        // with an empty last name prints "A".
        out << "Name:         " << terminalSafe(profile->firstName()) << (profile->lastName().empty() ? "" : " ") << terminalSafe(profile->lastName()) << '\n';
        out << "Title:        " << terminalSafe(profile->title()) << '\n';
        out << "Subscribers:  " << count(profile->subscriberCount()) << '\n';
        out << "Upload views: " << count(profile->totalUploadViews()) << '\n';
        out << "Views:        " << count(profile->viewCount()) << '\n';
        out << "Uploads:      " << count(profile->uploadsCountHint()) << '\n';
        out << "Picture:      " << terminalSafe(profile->thumbnailURL()) << '\n';
        return kSuccess;
    });
}

// Loads the whole list with the subscription service; the error as a failed command.
std::optional<int> loadSubscriptions(CommandContext& context)
{
    auto subscriptions = YCSubscriptionService::sharedService();
    // reload is asynchronous; loaded() turning true ends the wait, and the list check below then
    // tells success from failure.
    subscriptions->reload();
    if (!account::waitFor([&] { return subscriptions->loaded(); }, account::kServiceTimeout))
        return context.fail("the service did not answer in time");
    if (!subscriptions->subscriptions()) {
        // Callers have already required a signed-in session, so finding none now is reported with
        // the expired-session text.
        if (!YCYouTubeSessionService::sharedService()->isSignedIn())
            return context.fail(kSessionExpiredErrorDomain);
        return context.fail("the subscriptions could not be loaded");
    }
    return std::nullopt;
}

// Waits for the first of a success and a failure notification of the subscription
// service; the failure's text as a failed command.
std::optional<int> awaitOutcome(CommandContext& context, const char* successName, const char* failureName, const std::function<void()>& start)
{
    std::optional<platform::Notification> outcome;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observers are added before start runs, so a notification posted while start is still
    // running is not missed.
    auto onSuccess = center.addObserver(successName, [&](const platform::Notification& n) { outcome = n; });
    auto onFailure = center.addObserver(failureName, [&](const platform::Notification& n) { outcome = n; });
    start();
    if (!account::waitFor([&] { return outcome.has_value(); }, account::kServiceTimeout))
        return context.fail("the service did not answer in time");
    // The first notification ends the wait; its name picks the branch, and a failure whose user
    // info has no "error" entry falls back to a fixed text.
    if (outcome->name == failureName) {
        const auto text = outcome->userInfo.contains("error") ? outcome->userInfo.at("error").stringValue() : std::string("the service refused");
        return context.fail(text);
    }
    return std::nullopt;
}

void registerSubscriptions(platform::cli::CommandRegistry& registry)
{
    // One handler serves both "subscriptions" alone and "subscriptions list", so the bare command
    // lists.
    auto list = [](CommandContext& context) {
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        if (auto failed = loadSubscriptions(context))
            return *failed;
        // loadSubscriptions returns nothing only when the list exists, so this dereference rests
        // on that check.
        const auto& entries = *YCSubscriptionService::sharedService()->subscriptions();
        if (context.json()) {
            // The same fields as a subscription in the feed commands.
            auto all = nlohmann::json::array();
            for (const auto& entry : entries)
                all.push_back(entryJson(*entry, FeedEntryKind::Subscription));
            context.emit({ { "subscriptions", all } });
        } else {
            if (entries.empty())
                context.out() << "No subscriptions\n";
            for (const auto& entry : entries)
                context.out() << terminalSafe(entry->username()) << "  " << terminalSafe(YCFeedStringGenerator::titleOfSubscription(*entry)) << '\n';
        }
        return kSuccess;
    };
    auto* subscriptions = registry.addCommand("subscriptions", "List, add or remove the account's subscriptions", list);
    registry.addCommand("list", "List the subscriptions", list, subscriptions);

    auto addUser = std::make_shared<std::string>();
    // Subscribing needs only the user name, so unlike rm it does not load the list first.
    auto* add = registry.addCommand("add", "Subscribe to a channel", [addUser](CommandContext& context) {
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        if (auto failed = awaitOutcome(context, YCSubscriptionAddSuccessNotification, YCSubscriptionAddFailureNotification,
                [&] { YCSubscriptionService::sharedService()->subscribeChannelNamed(*addUser); }))
            return *failed;
        context.out() << "Subscribed to " << terminalSafe(*addUser) << ".\n";
        return kSuccess;
    }, subscriptions);
    add->add_option("USER", *addUser, "The channel's user name")->required();

    auto removeUser = std::make_shared<std::string>();
    auto* remove = registry.addCommand("rm", "Unsubscribe from a channel", [removeUser](CommandContext& context) {
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        if (auto failed = loadSubscriptions(context))
            return *failed;
        auto service = YCSubscriptionService::sharedService();
        std::shared_ptr<const Entry> subscription;
        // The first entry whose user name equals the argument exactly is removed; the comparison
        // is case-sensitive.
        for (const auto& entry : *service->subscriptions())
            if (entry->username() == *removeUser) {
                subscription = entry;
                break;
            }
        if (!subscription)
            return context.fail("not subscribed to " + *removeUser);
        if (auto failed = awaitOutcome(context, YCSubscriptionDeleteSuccessNotification, YCSubscriptionDeleteFailureNotification,
                [&] { service->ubsubscribe(subscription); }))
            return *failed;
        context.out() << "Unsubscribed from " << terminalSafe(*removeUser) << ".\n";
        return kSuccess;
    }, subscriptions);
    remove->add_option("USER", *removeUser, "The channel's user name")->required();
}

struct CommentOptions {
    std::string videoID;
    std::string text;
    // Unset for a new comment; set, even to "", when --reply-to was given.
    std::optional<std::string> replyTo;
};

void registerComment(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<CommentOptions>();
    auto* comment = registry.addCommand("comment", "Comment on a video, or reply to a comment", [options](CommandContext& context) {
        // videoIDArgument yields either a status, already reported to the user, or the video ID.
        const auto id = videoIDArgument(context, options->videoID);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        const auto& videoID = std::get<std::string>(id);
        // As the composer: a text of nothing but white space is not sent (one with some
        // text goes as typed).
        if (platform::cli::isBlank(options->text))
            return context.fail("the comment is empty", kUsage);
        // --reply-to given with a blank value is a usage error, caught before the sign-in check.
        if (options->replyTo && platform::cli::isBlank(*options->replyTo))
            return context.fail("--reply-to needs the ID of the comment to reply to", kUsage);
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        std::shared_ptr<const Entry> video;
        if (auto failed = fetchVideo(context, videoID, video))
            return *failed;
        std::shared_ptr<const Entry> target;
        // The comment replied to is fetched as one object from its own address, with paging off,
        // and must come back as an entry.
        if (options->replyTo) {
            auto waiter = std::make_shared<Waiter>();
            if (auto failed = perform(context, *waiter, [&](YCYoutubeService& s) {
                    s.setResultType(YCYoutubeService::Object);
                    s.setPaging(false);
                    s.loadWithQuery(platform::gdata::Query(FeedAddresses::comment(videoID, *options->replyTo)));
                }, waiter))
                return *failed;
            if (!waiter->object)
                return context.fail("no comment " + *options->replyTo + " on " + videoID);
            target = waiter->object;
        }
        // A null target makes addComment post a new comment; the printed word follows whether a
        // target was found.
        return insert(context, [&](YCYoutubeService& s) { s.addComment(options->text, *video, target.get()); },
            target ? "Replied." : "Commented.");
    });
    comment->add_option("ID", options->videoID, "The video's ID or link")->required();
    comment->add_option("TEXT", options->text, "The comment")->required();
    comment->add_option("--reply-to", options->replyTo, "Reply to this comment (its ID)")->option_text("COMMENT_ID");
}

struct RateOptions {
    std::string videoID;
    std::string rating;
};

void registerRate(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<RateOptions>();
    auto* rate = registry.addCommand("rate", "Like or dislike a video", [options](CommandContext& context) {
        const auto id = videoIDArgument(context, options->videoID);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        std::shared_ptr<const Entry> video;
        if (auto failed = fetchVideo(context, std::get<std::string>(id), video))
            return *failed;
        // The RATING check admits only "like" and "dislike", so anything that is not "like" is a
        // dislike.
        const bool like = options->rating == "like";
        return insert(context, [&](YCYoutubeService& s) { s.rate(like, *video); }, like ? "Liked." : "Disliked.");
    });
    rate->add_option("ID", options->videoID, "The video's ID or link")->required();
    rate->add_option("RATING", options->rating, "like or dislike")->required()->check(CLI::IsMember({ "like", "dislike" }));
}

struct AddOptions {
    std::string videoID;
    std::string destination;
};

void registerAdd(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<AddOptions>();
    auto* add = registry.addCommand("add", "Add a video to favorites, watch later or a playlist", [options](CommandContext& context) {
        const auto id = videoIDArgument(context, options->videoID);
        if (const auto* status = std::get_if<int>(&id))
            return *status;
        const auto& videoID = std::get<std::string>(id);
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        std::string target;
        std::string where = options->destination;
        // These two names map to the account's own feeds, so a playlist titled "favorites" or
        // "watch_later" cannot be reached by its title.
        if (options->destination == "favorites" || options->destination == "watch_later") {
            target = FeedAddresses::myFeed(options->destination);
        } else {
            auto waiter = std::make_shared<Waiter>();
            // The Waiter's allPages is true by default, so every page of the playlists feed is
            // read through loadMore before the search.
            if (auto failed = perform(context, *waiter, [](YCYoutubeService& s) { s.loadWithQuery(platform::gdata::Query(FeedAddresses::myFeed("playlists"))); }, waiter))
                return *failed;
            // The first playlist whose title matches exactly wins; its content source is the
            // address the video entry is posted to.
            for (const auto& playlist : waiter->entries)
                if (playlist->title() == options->destination) {
                    target = playlist->contentSource();
                    break;
                }
            // With no match the command fails; with one, a title Trips makes the message read
            // Added ID to the playlist "Trips".
            if (target.empty())
                return context.fail("no playlist titled \"" + options->destination + "\"");
            where = "the playlist \"" + options->destination + "\"";
        }
        return insert(context, [&](YCYoutubeService& s) { s.insertFeedEntry(YCYoutubeService::videoEntryToAdd(videoID), target); },
            "Added " + videoID + " to " + where + ".");
    });
    add->add_option("ID", options->videoID, "The video's ID or link")->required();
    add->add_option("DESTINATION", options->destination, "favorites, watch_later or a playlist's title")->required();
}

void registerPlaylistNew(platform::cli::CommandRegistry& registry)
{
    auto title = std::make_shared<std::string>();
    auto* command = registry.addCommand("playlist-new", "Create a playlist in the account", [title](CommandContext& context) {
        // A blank title fails as a usage error with the localized Error_Name_Empty text, before
        // the sign-in check.
        if (platform::cli::isBlank(*title))
            return context.fail(localized("Error_Name_Empty"), kUsage);
        if (auto refused = account::requireSignedIn(context))
            return *refused;
        return insert(context, [&](YCYoutubeService& s) { s.addPlaylistWithTitle(*title); }, "Created the playlist \"" + *title + "\".");
    });
    command->add_option("TITLE", *title, "The new playlist's title")->required();
}

} // namespace

// An empty name for a missing profile; signin relies on this to leave the name out.
std::string userNameOfProfile(const std::shared_ptr<const Entry>& profile)
{
    return profile ? profile->username() : std::string();
}

// subscriptions registers its parent command with list, add and rm beneath it; the video-adding
// "add" is a separate top-level command.
void registerAccountFeedCommands(platform::cli::CommandRegistry& registry)
{
    registerWhoAmI(registry);
    registerSubscriptions(registry);
    registerComment(registry);
    registerRate(registry);
    registerAdd(registry);
    registerPlaylistNew(registry);
}

} // namespace kinora
