/*
 * Registers the command-line commands that read and change the local library: cached videos,
 * folders, local playlists and the watch history. Each command opens the store's services through
 * LibraryArguments, resolves its arguments, calls those services, and then either emits one JSON
 * object through the context or prints plain text lines. Option values live in shared structs that
 * add_option binds and the command lambdas capture, so a lambda reads whatever the parser filled
 * in. Refusals that the services raise as alerts are caught by AlertWatch and reported as failures
 * that carry the alert's title and message.
 */
#include "cache/commands/CacheCommands.h"

#include "cache/commands/LibraryArguments.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "cache/CoreDataStack.h"
#include "cache/KNFolder.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "core/VideoArguments.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "platform/cli/TerminalText.h"
#include "platform/cli/ValueJson.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "service/YCStringUtil.h"

#include <algorithm>
#include <iomanip>
#include <memory>
#include <ostream>
#include <variant>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;
using platform::cli::terminalSafe;

// Looks the key up in the current language through the shared language switcher, so refusals print
// the same text the screens show.
std::string localized(const std::string& key)
{
    return platform::LanguageSwitcher::shared().localizedString(key);
}

// A name of only white space names nothing: refused as wrong usage, with the alert's text
// the screens show for an empty name, before the store is touched.
std::optional<int> refuseBlankName(CommandContext& context, const std::string& name)
{
    // None lets the caller go on. A value is the exit status the caller must return, which is why
    // callers write "if (auto refused = ...) return *refused".
    if (!platform::cli::isBlank(name))
        return std::nullopt;
    return context.fail(localized("Error_Name_Empty"), kUsage);
}

// Prints a refusal as the alert a screen shows: its title and message.
int refuse(CommandContext& context, const std::string& title, const std::string& message)
{
    // In JSON mode the refusal is emitted as its own object first, so a script gets the title and
    // the message apart. The failure text joins them as "title: message", or is the title alone
    // when the message is empty.
    if (context.json())
        context.emit({ { "refused", { { "title", title }, { "message", message } } } });
    return context.fail(message.empty() ? title : title + ": " + message, kFailure);
}

int refuseWithKeys(CommandContext& context, const std::string& titleKey, const std::string& messageKey)
{
    // An empty message key skips the lookup, giving an empty message, so the refusal prints only
    // the title.
    return refuse(context, localized(titleKey), messageKey.empty() ? std::string() : localized(messageKey));
}

// Notes the alerts shown so far, so that a refusal the services show while a command
// runs can be printed.
class AlertWatch {
public:
    // Records how many dialogs the presenter's history holds now, and only later entries count.
    // The watch must therefore be made just before the service call it guards.
    AlertWatch() : m_seen(platform::ui::AlertPresenter::shared().history().size()) {}

    std::shared_ptr<platform::ui::AlertView> newAlert() const
    {
        const auto& history = platform::ui::AlertPresenter::shared().history();
        // Scans only the entries added since construction, oldest first, and returns the first one
        // of kind Alert; other kinds of dialog are passed over. The cast is applied only to
        // entries whose kind is Alert.
        for (std::size_t i = m_seen; i < history.size(); ++i) {
            if (history[i]->kind() == platform::ui::Dialog::Kind::Alert)
                return std::static_pointer_cast<platform::ui::AlertView>(history[i]);
        }
        return nullptr;
    }

    // The refusal's exit when an alert came up, else none.
    std::optional<int> refusal(CommandContext& context) const
    {
        // The first new alert decides: its title and message become the refusal, and the command's
        // exit is kFailure.
        if (auto alert = newAlert())
            return refuse(context, alert->title(), alert->message());
        return std::nullopt;
    }

private:
    std::size_t m_seen;
};

// Maps the KNVideoState codes to the names used in lists and JSON. Any other code gives "unknown"
// instead of failing.
const char* stateName(std::int32_t state)
{
    switch (state) {
    case KNVideoState::Queued: return "queued";
    case KNVideoState::Downloading: return "downloading";
    case KNVideoState::Finished: return "finished";
    case KNVideoState::Failed: return "failed";
    case KNVideoState::Paused: return "paused";
    }
    return "unknown";
}

std::string dateText(const std::optional<platform::Date>& date)
{
    // A missing date prints "-". Otherwise the date goes through the JSON converter, so plain and
    // JSON output show the same text.
    if (!date)
        return "-";
    return platform::cli::toJson(platform::Value(*date)).get<std::string>();
}

// The duration as the lists of the service show it ("4:05").
std::string durationText(std::int64_t seconds)
{
    return YCStringUtil::formatDurationWithInteger(seconds);
}

// One video's JSON entry. The duration appears both formatted and in seconds, and a missing folder
// or quality becomes JSON null. The folder is given by name.
nlohmann::json videoJson(const KNVideo& video)
{
    const auto folder = video.folder();
    const auto quality = video.quality();
    return {
        { "videoID", video.videoID() },
        { "title", video.title() },
        { "author", video.author() },
        { "duration", durationText(video.duration()) },
        { "durationSeconds", video.duration() },
        { "state", video.state() },
        { "stateName", stateName(video.state()) },
        { "folder", folder ? nlohmann::json(folder->name()) : nlohmann::json(nullptr) },
        { "folderOrder", video.folderOrder() },
        { "quality", quality ? nlohmann::json(*quality) : nlohmann::json(nullptr) },
        { "size", video.size() },
        { "lastModified", dateText(video.lastModified()) },
    };
}

void printVideoLine(std::ostream& out, const KNVideo& video)
{
    const auto folder = video.folder();
    // Columns are left-aligned at widths 11, 16 and 5, and the size is right-aligned at 12.
    // "downloading" is exactly 11 characters, so it fills its column. A missing folder or quality
    // prints "-". Folder names and titles are user text and pass through terminalSafe.
    out << video.videoID() << "  " << std::left << std::setw(11) << stateName(video.state()) << "  " << std::setw(16)
        << (folder ? terminalSafe(folder->name()) : std::string("-")) << "  " << std::setw(5) << video.quality().value_or("-") << "  " << std::right
        << std::setw(12) << video.size() << "  " << terminalSafe(video.title()) << '\n';
}

std::vector<std::string> videoIDsOf(const std::vector<std::shared_ptr<KNVideo>>& videos)
{
    // Keeps the order of the given videos.
    std::vector<std::string> ids;
    for (const auto& video : videos)
        ids.push_back(video->videoID());
    return ids;
}

struct LibraryOptions {
    std::vector<std::string> ids;
};

void registerLibrary(platform::cli::CommandRegistry& registry)
{
    // Lists every video the cache service returns. An empty library gives a message in text mode
    // and an empty array in JSON.
    auto* library = registry.addCommand("library", "List the cached videos with state, folder, quality and size", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        const auto videos = store.cache->videos();
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& video : videos)
                list.push_back(videoJson(*video));
            context.emit({ { "videos", list } });
            return kSuccess;
        }
        if (videos.empty())
            context.out() << "The library is empty\n";
        for (const auto& video : videos)
            printVideoLine(context.out(), *video);
        return kSuccess;
    });

    // The delete command's lambda and its option binding share one LibraryOptions, so the IDs the
    // parser stores are the ones the lambda reads.
    auto options = std::make_shared<LibraryOptions>();
    auto* remove = registry.addCommand("delete", "Delete cached videos and their files (none if one of them is playing)", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto found = LibraryArguments::videos(context, *store.cache, options->ids);
        // found holds either the resolved videos or an int exit status. When it is the status, the
        // command returns it unchanged.
        if (auto* status = std::get_if<int>(&found))
            return *status;
        const auto& videos = std::get<0>(found);
        // Made just before the deletion, so a refusal raised as an alert during it is reported
        // instead of a success.
        AlertWatch alerts;
        // All the videos go in one call, converted to the store's ManagedObject pointers.
        store.cache->deleteObjects(std::vector<std::shared_ptr<platform::ManagedObject>>(videos.begin(), videos.end()));
        if (auto refused = alerts.refusal(context))
            return *refused;
        if (context.json())
            context.emit({ { "deleted", videoIDsOf(videos) } });
        else
            context.out() << "Deleted " << videos.size() << (videos.size() == 1 ? " video\n" : " videos\n");
        return kSuccess;
    }, library);
    remove->add_option("ID", options->ids, "Video IDs or links")->required();
}

nlohmann::json folderJson(const KNFolder& folder, const std::string& destination)
{
    // "default" compares the name with the product's default folder name. "destination" compares
    // it with the cache destination preference passed in.
    return {
        { "name", folder.name() },
        { "videoCount", folder.videoCount() },
        { "default", folder.name() == ProductSwitches::defaultFolderName },
        { "destination", folder.name() == destination },
        { "dateCreated", dateText(folder.dateCreated()) },
    };
}

struct FolderOptions {
    std::string name;
    std::string newName;
    std::vector<std::string> ids;
    std::string destination;
    std::string id;
    int position { 0 };
};

void registerFolders(platform::cli::CommandRegistry& registry)
{
    // A parent with no handler. Each subcommand attaches to it by passing folders as the last
    // argument.
    auto* folders = registry.addCommand("folders", "List and change the folders of cached videos", nullptr);
    // One FolderOptions serves every folder subcommand, and each binds only the fields it uses.
    auto options = std::make_shared<FolderOptions>();

    registry.addCommand("list", "List the folders (* marks where downloads go)", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        // The destination is read from the preferences once and marks its folder with "*".
        const std::string destination = Preferences::stringForKey(keys::kCacheDestination);
        const auto all = store.folder->folders();
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& folder : all)
                list.push_back(folderJson(*folder, destination));
            context.emit({ { "folders", list } });
            return kSuccess;
        }
        if (all.empty())
            context.out() << "No folders\n";
        for (const auto& folder : all) {
            context.out() << (folder->name() == destination ? "* " : "  ") << terminalSafe(folder->name()) << "  (" << folder->videoCount()
                          << (folder->videoCount() == 1 ? " video)\n" : " videos)\n");
        }
        return kSuccess;
    }, folders);

    auto* create = registry.addCommand("create", "Create a folder", [options](CommandContext& context) {
        // A blank name fails before the store is opened.
        if (auto refused = refuseBlankName(context, options->name))
            return *refused;
        auto store = LibraryArguments::services();
        // The name's own rules are checked first; a failure is a usage error carrying the
        // checker's description.
        if (auto checked = YCCoreDataFolderService::checkFolderName(options->name); !checked)
            return context.fail(checked.error().localizedDescription(), kUsage);
        // An existing name is refused with the same alert text the screens use.
        if (store.folder->folderExists(options->name))
            return refuseWithKeys(context, "Folder_Exists_Title", "Folder_Exists_Message");
        auto folder = store.folder->creatFolderNamed(options->name);
        if (context.json())
            context.emit(folderJson(*folder, Preferences::stringForKey(keys::kCacheDestination)));
        else
            context.out() << "Created folder " << terminalSafe(folder->name()) << '\n';
        return kSuccess;
    }, folders);
    create->add_option("NAME", options->name, "The folder's name")->required();

    auto* rename = registry.addCommand("rename", "Rename a folder (downloads follow it)", [options](CommandContext& context) {
        // Checks run in this order: blank name, the folder exists, it is not the default folder,
        // the new name passes the checker, and the new name is not taken.
        if (auto refused = refuseBlankName(context, options->newName))
            return *refused;
        auto store = LibraryArguments::services();
        auto folder = store.folder->folderNamed(options->name);
        if (!folder)
            return context.fail("no folder named \"" + options->name + "\"");
        // The default folder is recognised by comparing it with the service's defaultFolder, and
        // it is never renamed.
        if (folder == store.folder->defaultFolder())
            return refuseWithKeys(context, "Rename", "Rename_Default_Folder_Detail");
        if (auto checked = YCCoreDataFolderService::checkFolderName(options->newName); !checked)
            return context.fail(checked.error().localizedDescription(), kUsage);
        // The taken-name test runs only when the name actually changes, so renaming a folder to
        // its own name reaches renameFolder.
        if (options->newName != options->name && store.folder->folderExists(options->newName))
            return refuseWithKeys(context, "Folder_Exists_Title", "Folder_Exists_Message");
        if (auto renamed = store.folder->renameFolder(folder, options->newName); !renamed)
            return context.fail(renamed.error().localizedDescription());
        // folder->name() is read after the rename, so the output shows the name as stored.
        if (context.json())
            context.emit(folderJson(*folder, Preferences::stringForKey(keys::kCacheDestination)));
        else
            context.out() << "Renamed folder " << terminalSafe(options->name) << " to " << terminalSafe(folder->name()) << '\n';
        return kSuccess;
    }, folders);
    rename->add_option("OLD", options->name, "The folder's name")->required();
    rename->add_option("NEW", options->newName, "Its new name")->required();

    auto* remove = registry.addCommand("delete", "Delete a folder with its videos", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto folder = store.folder->folderNamed(options->name);
        if (!folder)
            return context.fail("no folder named \"" + options->name + "\"");
        // A folder deletion can be refused by an alert, which is reported here instead of
        // "Deleted".
        AlertWatch alerts;
        store.folder->deleteObject(folder);
        if (auto refused = alerts.refusal(context))
            return *refused;
        if (context.json())
            context.emit({ { "deleted", options->name } });
        else
            context.out() << "Deleted folder " << terminalSafe(options->name) << '\n';
        return kSuccess;
    }, folders);
    remove->add_option("NAME", options->name, "The folder's name")->required();

    auto* move = registry.addCommand("move", "Move videos to the end of another folder", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto found = LibraryArguments::videos(context, *store.cache, options->ids);
        if (auto* status = std::get_if<int>(&found))
            return *status;
        auto destination = store.folder->folderNamed(options->destination);
        if (!destination)
            return context.fail("no folder named \"" + options->destination + "\"");
        // One move per source folder, each closing the gaps in its source; videos
        // already in the destination stay where they are.
        std::vector<std::pair<std::string, std::vector<std::shared_ptr<KNVideo>>>> groups;
        for (const auto& video : std::get<0>(found)) {
            const auto source = video->folder();
            // Videos already in the destination are left out of every group and keep their places.
            if (source == destination)
                continue;
            const std::string name = source ? source->name() : std::string();
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
            if (group == groups.end())
                group = groups.insert(groups.end(), { name, {} });
            group->second.push_back(video);
        }
        for (const auto& [source, videos] : groups)
            store.folder->addVideos(videos, source, options->destination);
        if (context.json()) {
            auto list = nlohmann::json::array();
            // JSON lists the destination's full contents in their new order, not only the moved
            // videos.
            for (const auto& video : store.folder->orderedVideosInFolder(*destination))
                list.push_back(videoJson(*video));
            context.emit({ { "folder", options->destination }, { "videos", list } });
        } else {
            const auto count = std::get<0>(found).size();
            context.out() << "Moved " << count << (count == 1 ? " video to " : " videos to ") << terminalSafe(options->destination) << '\n';
        }
        return kSuccess;
    }, folders);
    move->add_option("ID", options->ids, "Video IDs or links")->required();
    move->add_option("--to", options->destination, "The destination folder")->required();

    auto* order = registry.addCommand("order", "Move a video to a position in its folder (0 first)", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        // A single ID is passed as a one-element list, so front() is the video.
        auto found = LibraryArguments::videos(context, *store.cache, { options->id });
        if (auto* status = std::get_if<int>(&found))
            return *status;
        const auto& video = std::get<0>(found).front();
        const auto folder = video->folder();
        if (!folder)
            return context.fail("the video " + video->videoID() + " is in no folder");
        const auto sorted = store.folder->orderedVideosInFolder(*folder);
        // Positions run from 0 to the count minus one. With 3 videos, 0, 1 and 2 are accepted, and
        // 3 is refused as "outside 0 to 2".
        if (options->position < 0 || static_cast<std::size_t>(options->position) >= sorted.size())
            return context.fail("position " + std::to_string(options->position) + " is outside 0 to " + std::to_string(sorted.size() - 1), kUsage);
        // moveVideo gets the folder's order as it was before the move.
        store.folder->moveVideo(video, options->position, sorted);
        if (context.json()) {
            auto list = nlohmann::json::array();
            // The folder is read again after the move, so the printed folderOrder values are the
            // new ones.
            for (const auto& each : store.folder->orderedVideosInFolder(*folder))
                list.push_back(videoJson(*each));
            context.emit({ { "folder", folder->name() }, { "videos", list } });
        } else {
            for (const auto& each : store.folder->orderedVideosInFolder(*folder))
                context.out() << each->folderOrder() << "  " << each->videoID() << "  " << terminalSafe(each->title()) << '\n';
        }
        return kSuccess;
    }, folders);
    order->add_option("ID", options->id, "Video ID or link")->required();
    order->add_option("POSITION", options->position, "The new position, 0 first")->required();
}

struct PlaylistOptions {
    std::string name;
    std::vector<std::string> ids;
    std::string id;
    int position { 0 };
};

void printItems(CommandContext& context, const std::string& name, YCCoreDataPBVideoService& items)
{
    // The JSON entries are the library's video entries with the item's playlist order added.
    if (context.json()) {
        auto list = nlohmann::json::array();
        for (const auto& item : items.items()) {
            auto entry = videoJson(*item->video());
            entry["order"] = item->order();
            list.push_back(std::move(entry));
        }
        context.emit({ { "playlist", name }, { "videos", list } });
        return;
    }
    const auto all = items.items();
    if (all.empty())
        context.out() << "The playlist \"" << terminalSafe(name) << "\" is empty\n";
    for (const auto& item : all)
        context.out() << item->order() << "  " << item->video()->videoID() << "  " << terminalSafe(item->video()->title()) << '\n';
}

void registerPlaylists(platform::cli::CommandRegistry& registry)
{
    auto* playlists = registry.addCommand("playlists", "List and change the local playlists", nullptr);
    auto options = std::make_shared<PlaylistOptions>();

    // Counts come from each playlist's videos().size().
    registry.addCommand("list", "List the playlists", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        const auto all = store.playlist->playlists();
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& playlist : all)
                list.push_back({ { "name", playlist->name() }, { "videoCount", playlist->videos().size() } });
            context.emit({ { "playlists", list } });
            return kSuccess;
        }
        if (all.empty())
            context.out() << "No playlists\n";
        for (const auto& playlist : all) {
            const auto count = playlist->videos().size();
            context.out() << terminalSafe(playlist->name()) << "  (" << count << (count == 1 ? " video)\n" : " videos)\n");
        }
        return kSuccess;
    }, playlists);

    auto* create = registry.addCommand("create", "Create a playlist", [options](CommandContext& context) {
        if (auto refused = refuseBlankName(context, options->name))
            return *refused;
        auto store = LibraryArguments::services();
        // Creation can be refused by an alert, which is reported first. A null playlist without an
        // alert still fails.
        AlertWatch alerts;
        auto playlist = store.playlist->createPlaylistWithName(options->name);
        if (auto refused = alerts.refusal(context))
            return *refused;
        if (!playlist)
            return context.fail("the playlist was not created");
        if (context.json())
            context.emit({ { "name", playlist->name() }, { "videoCount", 0 } });
        else
            context.out() << "Created playlist " << terminalSafe(playlist->name()) << '\n';
        return kSuccess;
    }, playlists);
    create->add_option("NAME", options->name, "The playlist's name")->required();

    auto* remove = registry.addCommand("delete", "Delete a playlist (its videos stay in the library)", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto playlist = store.playlist->playlistNamed(options->name);
        if (!playlist)
            return context.fail("no playlist named \"" + options->name + "\"");
        // Deletes only the playlist object.
        store.playlist->deleteObject(playlist);
        if (context.json())
            context.emit({ { "deleted", options->name } });
        else
            context.out() << "Deleted playlist " << terminalSafe(options->name) << '\n';
        return kSuccess;
    }, playlists);
    remove->add_option("NAME", options->name, "The playlist's name")->required();

    auto* show = registry.addCommand("show", "List a playlist's videos in order", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto playlist = store.playlist->playlistNamed(options->name);
        if (!playlist)
            return context.fail("no playlist named \"" + options->name + "\"");
        // A per-command service over the store's stack gives the playlist's items in order.
        auto items = YCCoreDataPBVideoService::create(store.stack, playlist);
        printItems(context, options->name, *items);
        return kSuccess;
    }, playlists);
    show->add_option("NAME", options->name, "The playlist's name")->required();

    auto* set = registry.addCommand("set", "Make the videos, in this order, the playlist's contents", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto playlist = store.playlist->playlistNamed(options->name);
        if (!playlist)
            return context.fail("no playlist named \"" + options->name + "\"");
        auto found = LibraryArguments::videos(context, *store.cache, options->ids);
        if (auto* status = std::get_if<int>(&found))
            return *status;
        auto items = YCCoreDataPBVideoService::create(store.stack, playlist);
        // Replaces the playlist's items with the found videos, in the order the IDs were given.
        items->setVideos(std::get<0>(found), playlist);
        printItems(context, options->name, *items);
        return kSuccess;
    }, playlists);
    set->add_option("NAME", options->name, "The playlist's name")->required();
    // Unlike the other commands, the IDs are not required here.
    set->add_option("ID", options->ids, "Video IDs or links, in playlist order (none empties it)");

    auto* move = registry.addCommand("move", "Move a video to a position in the playlist (0 first)", [options](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto playlist = store.playlist->playlistNamed(options->name);
        if (!playlist)
            return context.fail("no playlist named \"" + options->name + "\"");
        auto found = LibraryArguments::videos(context, *store.cache, { options->id });
        if (auto* status = std::get_if<int>(&found))
            return *status;
        auto items = YCCoreDataPBVideoService::create(store.stack, playlist);
        // The item that links this video to the playlist. Without one, the video is not in it and
        // the command fails.
        auto item = items->findPBVideoForKNVideo(*std::get<0>(found).front());
        if (!item)
            return context.fail("the video " + std::get<0>(found).front()->videoID() + " is not in the playlist \"" + options->name + "\"");
        // Range checked against the playlist's item count, as with a folder's order.
        if (options->position < 0 || static_cast<std::size_t>(options->position) >= items->count())
            return context.fail("position " + std::to_string(options->position) + " is outside 0 to " + std::to_string(items->count() - 1), kUsage);
        items->moveVideo(item, options->position);
        printItems(context, options->name, *items);
        return kSuccess;
    }, playlists);
    move->add_option("NAME", options->name, "The playlist's name")->required();
    move->add_option("ID", options->id, "Video ID or link")->required();
    move->add_option("POSITION", options->position, "The new position, 0 first")->required();
}

struct HistoryOptions {
    std::string id;
};

void registerHistory(platform::cli::CommandRegistry& registry)
{
    auto* history = registry.addCommand("history", "Show and change the watch history", nullptr);
    auto options = std::make_shared<HistoryOptions>();

    registry.addCommand("list", "List the watched videos, latest first", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        // The enabled flag is read together with the videos; text mode prints it before the list.
        const bool enabled = store.history->enabled();
        const auto videos = store.history->videos();
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& video : videos) {
                list.push_back({ { "videoID", video->videoID() }, { "title", video->title() }, { "author", video->author() },
                    { "duration", durationText(video->duration()) }, { "durationSeconds", video->duration() }, { "lastView", dateText(video->lastView()) },
                    { "position", video->position() } });
            }
            context.emit({ { "enabled", enabled }, { "videos", list } });
            return kSuccess;
        }
        context.out() << "History is " << (enabled ? "on" : "off") << '\n';
        if (videos.empty())
            context.out() << "No watched videos\n";
        for (const auto& video : videos) {
            // The position prints with one decimal and an "s", for example 12.5 as "12.5s".
            // std::fixed and setprecision stay set on the stream for the rest of the output.
            context.out() << video->videoID() << "  " << dateText(video->lastView()) << "  " << std::fixed << std::setprecision(1) << video->position()
                          << "s  " << terminalSafe(video->title()) << '\n';
        }
        return kSuccess;
    }, history);

    // One loop registers both "on" and "off"; each lambda captures its own copy of on.
    for (const bool on : { true, false }) {
        registry.addCommand(on ? "on" : "off", on ? "Switch the history on (it starts empty if it was off)" : "Switch the history off (it is kept)",
            [on](CommandContext& context) {
                auto store = LibraryArguments::services();
                store.history->setEnabled(on);
                if (context.json())
                    context.emit({ { "enabled", on }, { "videoCount", store.history->count() } });
                else
                    context.out() << "History is " << (on ? "on" : "off") << '\n';
                return kSuccess;
            },
            history);
    }

    registry.addCommand("clear", "Forget every watched video", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        // Removes every watched video at once and leaves the enabled flag alone.
        store.history->deleteAll();
        if (context.json())
            context.emit({ { "videoCount", 0 } });
        else
            context.out() << "History cleared\n";
        return kSuccess;
    }, history);

    auto* forget = registry.addCommand("forget", "Forget one watched video", [options](CommandContext& context) {
        // The ID or link is parsed before the store is opened, so a malformed one fails as a usage
        // error without touching the store.
        const auto id = VideoArguments::videoID(options->id);
        if (!id)
            return context.fail(id.error().localizedDescription(), kUsage);
        auto store = LibraryArguments::services();
        // Looked up by the parsed ID, so a link and a bare ID find the same entry.
        auto video = store.history->videoForID(*id);
        if (!video)
            return context.fail("no video " + *id + " in the history");
        store.history->deleteObject(video);
        if (context.json())
            context.emit({ { "forgotten", *id } });
        else
            context.out() << "Forgot " << *id << '\n';
        return kSuccess;
    }, history);
    forget->add_option("ID", options->id, "Video ID or link")->required();
}

} // namespace

void registerCacheCommands(platform::cli::CommandRegistry& registry)
{
    // Each register function adds its own top-level command with its subcommands to the same
    // registry.
    registerLibrary(registry);
    registerFolders(registry);
    registerPlaylists(registry);
    registerHistory(registry);
}

} // namespace kinora
