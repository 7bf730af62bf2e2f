/*
 * Registers the download commands on the command registry: one that downloads and waits, one that
 * lists unfinished downloads, pause, resume, removal and a stream resolver. The download path runs
 * in order: validate options, fetch entries for IDs not yet in the cache, build a download
 * manager, make it both the shared service and the cache's download control, queue or resume the
 * targets, then either hand off to another process or poll the targets on a timer until none is
 * left to wait for. A signal handler sets one atomic flag, which the entry lookup, the polling
 * tick and the final report all read. Pause, resume, rm and resolve read their IDs from one shared
 * options object.
 */
#include "cache/commands/DownloadCommands.h"

#include "cache/commands/LibraryArguments.h"

#include "core/VideoArguments.h"
#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCContentURLFetchService.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCVideoDownloadService.h"
#include "cache/commands/DownloadProgressPrinter.h"
#include "platform/cli/NumberRange.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/net/FileURL.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <ostream>
#include <unistd.h>
#include <variant>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;

// Atomic because it is written from a signal handler and read from run-loop predicates and the
// polling tick; each InterruptGuard clears it on construction.
std::atomic<bool> g_interrupted { false };

// Does nothing but set the flag, which is all a signal handler may safely do here; C linkage
// matches what sigaction expects of a handler.
extern "C" void onInterruptSignal(int)
{
    g_interrupted = true;
}

// Turns Ctrl-C (and a polite kill) into a request to stop cleanly while it lives.
class InterruptGuard {
public:
    // Clears any flag left from an earlier guard before installing the handler, so a stale Ctrl-C
    // cannot stop a new run. The value-initialised action has zero flags.
    InterruptGuard()
    {
        g_interrupted = false;
        struct sigaction action {};
        action.sa_handler = onInterruptSignal;
        // An empty mask blocks no extra signals while the handler runs.
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previousInterrupt);
        ::sigaction(SIGTERM, &action, &m_previousTerminate);
    }
    // Puts back the actions saved by the constructor, so after the command the signals behave as
    // they did before it.
    ~InterruptGuard()
    {
        ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
    // Not copyable, so exactly one object owns and restores the saved actions.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    // Filled by sigaction with the actions in force before the guard, for the destructor to
    // restore.
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

// Size in bytes of the video's temporary file on disk. It is 0 when either level of the optional
// path is empty or file_size reports an error, for example when no file exists yet.
std::int64_t partialBytes(const KNVideo& video)
{
    auto path = video.tempPath();
    std::error_code error;
    if (!path || !*path)
        return 0;
    const auto size = std::filesystem::file_size(**path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// Filled by the command-line parser before each run of the download command.
struct DownloadOptions {
    std::vector<std::string> targets;
    // Empty means no --quality was given, so new downloads use the default quality.
    std::string quality;
    // Unset: the destination; set, even to "", the folder the user named.
    std::optional<std::string> folder;
    // 0 leaves the manager's setting in force; only a positive value becomes an override.
    int max { 0 };
    bool wifiOnly { false };
    // A video is given up once its failures without progress exceed this. With 3, it is given up
    // at the fourth.
    int retries { 3 };
};

// One video the command waits for.
struct Target {
    std::string videoID;
    // Set when failures pass the retry limit or the video vanishes from the cache; cleared again
    // if the video later finishes.
    bool givenUp { false };
    // Marks a video deleted while waiting, so the final report does not count it as a failure.
    bool removed { false };
};

// The longest wait for the entries of new downloads; an unreachable service still lets
// them be queued, titled by their IDs.
constexpr auto kEntryLookupLimit = std::chrono::seconds(20);

// The entries of the IDs, as far as the service gives them within the limit; the reasons
// of those it does not give.
struct LookedUp {
    // Entries keyed by ID, only for answers that carried the same ID.
    std::map<std::string, FeedVideoFields> fields;
    // Human-readable reason per ID for timeouts, errors and mismatched answers.
    std::map<std::string, std::string> failures;
};

// Sends every lookup at once, then spins the main run loop until all have answered, Ctrl-C is
// pressed or the limit passes. Each requested ID ends up in exactly one of the two maps.
LookedUp lookUpEntries(const VideoEntryLookup& lookup, const std::vector<std::string>& ids)
{
    LookedUp found;
    // With no lookup function or no new IDs, both maps stay empty and every new video is queued
    // under its ID.
    if (!lookup || ids.empty())
        return found;
    // Shared with the completions, which may outlive this call when the limit passes.
    auto answers = std::make_shared<std::map<std::string, platform::Result<FeedVideoFields>>>();
    for (const auto& id : ids) {
        // emplace keeps the first answer for an ID; a later duplicate answer is dropped.
        lookup(id, [answers, id](platform::Result<FeedVideoFields> result) { answers->emplace(id, std::move(result)); });
    }
    platform::RunLoop::main().runUntil([&] { return answers->size() == ids.size() || g_interrupted; }, kEntryLookupLimit);
    for (const auto& id : ids) {
        const auto answer = answers->find(id);
        if (answer == answers->end())
            found.failures[id] = "the service did not answer in time";
        else if (!answer->second)
            found.failures[id] = answer->second.error().localizedDescription();
        else if (answer->second->videoID != id)
            found.failures[id] = "the service answered with another video";
        else
            found.fields[id] = *answer->second;
    }
    return found;
}

// Several reasons on one line, each after its video.
std::string reasonsLine(const std::vector<std::pair<std::string, std::string>>& reasons)
{
    // One reason gives "a could not be downloaded: x"; two give "2 videos could not be downloaded:
    // a (x); b (y)".
    if (reasons.size() == 1)
        return reasons.front().first + " could not be downloaded: " + reasons.front().second;
    std::string line = std::to_string(reasons.size()) + " videos could not be downloaded:";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        line += (i ? "; " : " ") + reasons[i].first + " (" + reasons[i].second + ")";
    return line;
}

// Returns kUsage for bad arguments, kSuccess when every target finished or was handed to another
// process, and a failure otherwise. Order of precedence: interruption, then per-video reasons,
// then videos paused or removed meanwhile.
int runDownload(CommandContext& context, const DownloadOptions& options, const VideoEntryLookup& lookup)
{
    std::optional<std::string> quality;
    if (!options.quality.empty()) {
        // A negative code means the quality string is unknown.
        if (KNVideo::qualityCodeofQuality(options.quality) < 0)
            return context.fail("--quality must be 240p, 360p, 720p or 1080p", kUsage);
        quality = options.quality;
    }
    auto parsedIDs = VideoArguments::videoIDs(options.targets);
    if (!parsedIDs)
        return context.fail(parsedIDs.error().localizedDescription(), kUsage);
    const auto& ids = *parsedIDs;
    // A folder named with nothing but white space names none.
    if (options.folder && platform::cli::isBlank(*options.folder))
        return context.fail(platform::LanguageSwitcher::shared().localizedString("Error_Name_Empty"), kUsage);
    // Empty exactly when --folder was not given, because a blank name was refused above.
    const std::string folderName = options.folder.value_or("");

    auto store = LibraryArguments::services();
    // The folder is made before anything is queued, so new videos can be moved into it at once.
    if (!folderName.empty() && !store.folder->folderExists(folderName))
        store.folder->creatFolderNamed(folderName);

    // Covers both the entry lookup and the wait; the previous handlers return when the function
    // exits.
    InterruptGuard interruptGuard;
    // New downloads are named from their entries, as the screens name them.
    std::vector<std::string> newIDs;
    // Only IDs missing from the cache need an entry from the service.
    for (const auto& id : ids) {
        if (!store.cache->videoOfID(id))
            newIDs.push_back(id);
    }
    const auto entries = lookUpEntries(lookup, newIDs);
    // Nothing is queued yet, although a folder made above stays.
    if (g_interrupted)
        return context.fail("interrupted before anything was queued");
    const bool json = context.json();
    if (!json) {
        // Lookup failures are reported but not fatal; those videos continue under their IDs.
        for (const auto& [id, why] : entries.failures)
            context.out() << id << ": no title from the service (" << platform::cli::terminalSafe(why) << "); it is queued under its ID\n";
    }

    // The notifier is started so the Wi-Fi state the manager and the message below read stays
    // current.
    auto wifi = platform::Reachability::reachabilityForLocalWiFi();
    wifi->startNotifier();

    YCVideoDownloadService::Configuration configuration;
    configuration.cache = store.cache;
    configuration.folders = store.folder;
    configuration.reachWifi = wifi;
    // Only options the user gave override the configuration; the rest keep the manager's defaults.
    if (options.max > 0)
        configuration.maxDownloadOverride = options.max;
    if (options.wifiOnly)
        configuration.wifiOnlyOverride = true;
    configuration.runLockFile = YCVideoDownloadService::runLockFileOfTheStore();
    // This manager runs the downloads in place of the one start-up made, which only
    // keeps the rules.
    YCVideoDownloadService::setSharedService(nullptr);
    auto manager = YCVideoDownloadService::create(std::move(configuration));
    // Cache and manager are linked both ways. The hand-off and the normal ending both undo the
    // link by releasing the manager, clearing the shared service and clearing the cache's control.
    store.cache->setVideoDownloadControl(manager);
    YCVideoDownloadService::setSharedService(manager);

    std::vector<Target> targets;
    // With no IDs given, the targets are the manager's unfinished downloads that are not paused.
    if (ids.empty()) {
        // Everything left unfinished (and not paused) by earlier runs.
        for (const auto& video : manager->downloadingVideos()) {
            if (video->state() != KNVideoState::Paused)
                targets.push_back({ video->videoID() });
        }
    }
    for (const auto& id : ids) {
        auto video = store.cache->videoOfID(id);
        if (!video) {
            const auto entry = entries.fields.find(id);
            // Without an entry, the video is added from fields built from its ID alone.
            video = manager->downloadVideo(entry != entries.fields.end() ? entry->second : FeedVideoFields { id, id, "", "", 0 }, quality);
            if (!video)
                return context.fail("cannot add " + id + " to the library");
            // Only newly added videos move into the folder, from their current folder (an empty
            // name if none); videos already in the library stay where they are.
            if (!folderName.empty()) {
                auto folder = video->folder();
                store.folder->addVideos({ video }, folder ? folder->name() : std::string(), folderName);
            }
        } else if (video->state() == KNVideoState::Paused) {
            // Named on the command line: the user wants it, so a paused video goes on.
            manager->resumeCache(video);
        }
        // Every named ID becomes a target, finished ones too; they simply end as finished.
        targets.push_back({ id });
    }

    // The queued targets are saved for the other process, and this command's manager is dismantled
    // without running anything.
    if (manager->waitsForAnotherProcess()) {
        // The window (or another download command) runs this store's downloads: the videos
        // are queued for it, and this command has nothing to wait for.
        store.cache->save();
        nlohmann::json queued = nlohmann::json::array();
        for (const auto& target : targets)
            queued.push_back(target.videoID);
        manager.reset();
        YCVideoDownloadService::setSharedService(nullptr);
        store.cache->setVideoDownloadControl({});
        if (json)
            context.emit({ { "queued", queued }, { "runningElsewhere", true } });
        else
            context.out() << "Another Kinora process is running the downloads" << (targets.empty() ? "" : "; it takes these too")
                          << " (kinora downloads shows their progress)\n";
        return kSuccess;
    }

    // The terminal style is used only for non-JSON output to a TTY. The same test also picks the
    // tick period: 250 ms on a terminal, 500 ms otherwise.
    const bool terminal = !json && ::isatty(STDOUT_FILENO);
    DownloadProgressPrinter printer(context.out(), terminal ? DownloadProgressPrinter::Style::Terminal : DownloadProgressPrinter::Style::Lines);
    if (!json && options.wifiOnly && !wifi->isReachable())
        context.out() << "Waiting for Wi-Fi (--wifi-only)\n";

    auto& loop = platform::RunLoop::main();
    bool interrupted = false;
    // Called on each timer tick. It samples every target, prints the progress, and stops the loop
    // on interrupt or when no target is still worth waiting for.
    auto tick = [&] {
        std::vector<DownloadProgressSample> samples;
        bool waiting = false;
        for (auto& target : targets) {
            auto video = store.cache->videoOfID(target.videoID);
            // A vanished video is given up and marked removed, and is skipped on every later tick.
            if (!video) {
                target.givenUp = true; // deleted meanwhile
                target.removed = true;
                continue;
            }
            const auto state = video->state();
            // A finished video reads as full even when the bytes written fall short of the size.
            // With size 1000 and 998 written, the sample shows 1000.
            const std::int64_t bytes = state == KNVideoState::Finished ? std::max<std::int64_t>(video->size(), video->bytesWrtten()) : video->bytesWrtten();
            // The manager counts every failure as it is reported, so none is missed
            // however quickly the attempts follow each other.
            if (state == KNVideoState::Failed && manager->failuresWithoutProgress(target.videoID) > options.retries)
                target.givenUp = true;
            // A retry that finishes after the give-up still counts as a success.
            if (state == KNVideoState::Finished)
                target.givenUp = false;
            // Paused from another terminal: no longer waited for (a resume there brings it back).
            if (state != KNVideoState::Finished && state != KNVideoState::Paused && !target.givenUp)
                waiting = true;
            DownloadProgressSample sample { target.videoID, state, bytes, video->size(), target.givenUp, video->downloadError().value_or(""), std::nullopt,
                manager->failuresWithoutProgress(target.videoID) };
            // The retry countdown is shown only for a failed video that is still being retried. It
            // is clamped at zero and rounded up, so 1.2 s left shows as 2 s.
            if (const auto next = manager->nextAttempt(target.videoID); next && state == KNVideoState::Failed && !target.givenUp)
                sample.retryIn = std::chrono::ceil<std::chrono::seconds>(std::max(*next - loop.now(), platform::Clock::Duration::zero()));
            samples.push_back(std::move(sample));
        }
        if (!json)
            printer.update(samples, std::chrono::steady_clock::now());
        // Interruption wins over completion, so the report knows the loop stopped because of
        // Ctrl-C.
        if (g_interrupted) {
            interrupted = true;
            loop.stop();
        } else if (!waiting) {
            loop.stop();
        }
    };
    // Repeats the tick for as long as the loop runs.
    platform::Timer ticker(loop, std::chrono::milliseconds(terminal ? 250 : 500), platform::Timer::Repeats::Yes, tick);
    // One immediate tick prints the starting state and may already find nothing to wait for.
    tick();
    // The loop runs only if some target exists, is unfinished and is not given up. A paused target
    // passes this test, and the first timer tick then stops the loop if nothing else is active.
    if (!interrupted && std::any_of(targets.begin(), targets.end(), [&](const Target& t) {
            auto video = store.cache->videoOfID(t.videoID);
            return video && video->state() != KNVideoState::Finished && !t.givenUp;
        })) {
        loop.run();
    }
    // The timer stops before the downloads are stopped, so no tick samples a manager that is
    // winding down.
    ticker.invalidate();

    // Running downloads go back to the queue with their bytes; the next run resumes them.
    manager->stopAllDownloads();
    // Waits up to 60 seconds for the manager's operations to end before the report reads the
    // videos' states.
    loop.runUntil([&] { return manager->operations().empty(); }, std::chrono::seconds(60));
    printer.finish();

    nlohmann::json list = nlohmann::json::array();
    std::vector<std::pair<std::string, std::string>> reasons;
    bool changedElsewhere = false;
    // A video that is neither finished, removed nor paused adds a reason, unless the run was
    // interrupted; given-up videos land here with their last error.
    for (const auto& target : targets) {
        auto video = store.cache->videoOfID(target.videoID);
        const bool finished = video && video->state() == KNVideoState::Finished;
        const bool paused = video && video->state() == KNVideoState::Paused;
        // Paused or removed from another terminal is the user's choice, not a failure.
        changedElsewhere = changedElsewhere || (!finished && (target.removed || paused));
        if (!finished && !interrupted && !target.removed && !paused) {
            const auto why = video ? video->downloadError() : std::nullopt;
            reasons.emplace_back(target.videoID, why.value_or("it did not finish"));
        }
        if (json) {
            nlohmann::json item { { "videoID", target.videoID }, { "finished", finished }, { "givenUp", target.givenUp } };
            if (video) {
                item["title"] = video->title();
                item["state"] = video->state();
                item["size"] = video->size();
                const auto error = video->downloadError();
                // A finished video reports a null error even if an old error is still stored.
                item["error"] = error && !finished ? nlohmann::json(*error) : nlohmann::json(nullptr);
                // The path and its file URL are reported only for a finished video that has a
                // path.
                if (auto path = video->path(); finished && path) {
                    item["path"] = path->string();
                    item["url"] = platform::net::fileURLOfPath(*path);
                }
            }
            list.push_back(std::move(item));
        } else if (finished && !terminal) {
            // Lines mode said "finished" already; the path is what a script wants next.
            if (auto path = video->path())
                context.out() << target.videoID << " saved to " << path->string() << '\n';
        }
    }
    // Same teardown as the hand-off: release the manager, clear the shared service, unlink the
    // cache.
    manager.reset();
    YCVideoDownloadService::setSharedService(nullptr);
    store.cache->setVideoDownloadControl({});
    // The JSON result is emitted even when the command then fails, so scripts always get the
    // per-video list.
    if (json)
        context.emit({ { "videos", list }, { "interrupted", interrupted } });
    if (interrupted)
        return context.fail("interrupted; run the command again to resume");
    if (!reasons.empty())
        return context.fail(reasonsLine(reasons));
    if (changedElsewhere)
        return context.fail("some videos were paused or removed meanwhile (kinora downloads shows them)");
    return kSuccess;
}

// Bytes come from the temporary file on disk, not from the video's own counter.
nlohmann::json downloadJson(const KNVideo& video)
{
    const auto onDisk = partialBytes(video);
    return {
        { "videoID", video.videoID() },
        { "title", video.title() },
        { "state", video.state() },
        { "stateName", DownloadProgressPrinter::stateName(video.state()) },
        { "bytes", onDisk },
        { "size", video.size() },
        { "error", video.downloadError() ? nlohmann::json(*video.downloadError()) : nlohmann::json(nullptr) },
    };
}

// Resolves one video ID on the main run loop.
class ResolveWait final : public YCContentURLFetchServiceDelegate {
public:
    // Records arrive through the delegate; setting done ends the run-loop wait in resolve.
    void didFetchVideoInfo(const std::vector<platform::Dictionary>& records) override
    {
        m_records = records;
        m_done = true;
    }
    // A failure without an error leaves the failure text empty, so resolve reports just "cannot
    // resolve".
    void failedFetchVideoInfo() override { m_done = true; }
    void failedFetchVideoInfoWithError(const platform::Error& error) override
    {
        m_failure = error.localizedDescription();
        m_done = true;
    }

    bool done() const { return m_done; }
    // Unset until records arrive, and still unset after a failure or a timeout.
    const std::optional<std::vector<platform::Dictionary>>& records() const { return m_records; }
    const std::string& failure() const { return m_failure; }

private:
    bool m_done { false };
    std::optional<std::vector<platform::Dictionary>> m_records;
    std::string m_failure;
};

// One instance serves pause, resume and rm through ids and resolve through id.
struct IdOptions {
    std::vector<std::string> ids;
    std::string id;
};

// Adds "s" unless the count is 1: 1 gives "1 download", while 0 and 2 give "0 downloads" and "2
// downloads".
std::string countOf(std::size_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Pause and resume: every named video must exist and be unfinished; all get the new state
// in one save. The summary is made of the number of videos.
int setStateOfUnfinished(CommandContext& context, const std::vector<std::string>& ids, std::int32_t state, const std::string& jsonKey,
    const std::function<std::string(std::size_t)>& summary)
{
    auto store = LibraryArguments::services();
    auto found = LibraryArguments::videos(context, *store.cache, ids);
    // An int means the lookup already reported its problem; its exit status is passed on.
    if (auto* status = std::get_if<int>(&found))
        return *status;
    const auto& videos = std::get<0>(found);
    // Every video is checked before any is changed, so one finished video leaves all of them
    // untouched.
    for (const auto& video : videos) {
        if (video->state() == KNVideoState::Finished)
            return context.fail(video->videoID() + " is already downloaded");
    }
    std::vector<std::string> changed;
    for (const auto& video : videos) {
        video->setState(state);
        changed.push_back(video->videoID());
        // Queued again by the user: the last failure no longer stands.
        if (state == KNVideoState::Queued)
            video->setDownloadError(std::nullopt);
    }
    // One save writes all the state changes together.
    store.cache->save();
    if (context.json())
        context.emit({ { jsonKey, changed } });
    else
        context.out() << summary(videos.size()) << '\n';
    return kSuccess;
}

} // namespace

// The lookup function moves into the download command's callback, and only that command uses it.
void registerDownloadCommands(platform::cli::CommandRegistry& registry, VideoEntryLookup lookup)
{
    // Shared with the callback so the values the parser writes are still there when the command
    // runs.
    auto downloadOptions = std::make_shared<DownloadOptions>();
    auto* download = registry.addCommand("download",
        "Download videos and wait until they are finished (without IDs: every unfinished download); Ctrl-C stops, running again resumes",
        [downloadOptions, lookup = std::move(lookup)](CommandContext& context) { return runDownload(context, *downloadOptions, lookup); });
    download->add_option("ID", downloadOptions->targets, "Video IDs or video links");
    download->add_option("--quality", downloadOptions->quality, "Quality of new downloads: 240p, 360p, 720p or 1080p (default: the quick-download quality)")->option_text("Q");
    download->add_option("--folder", downloadOptions->folder, "Put new downloads into this folder (made if missing)")->option_text("NAME");
    // The parser enforces the range, so a value reaching runDownload is either 0 (not given) or 1
    // to 5.
    download->add_option("--max", downloadOptions->max, "Parallel downloads for this run, 1 to 5 (default: the setting)")->option_text("N")->check(platform::cli::NumberRange(1, 5));
    download->add_flag("--wifi-only", downloadOptions->wifiOnly, "Download only while Wi-Fi is there");
    // With the range starting at 0, a single failure without progress is enough to give a video
    // up.
    download->add_option("--retries", downloadOptions->retries,
        "Give a video up after it failed this many more times without progress (default 3); the waits between attempts double from 5 seconds")->option_text("N")->check(platform::cli::NumberRange(0, 1000));

    // Unfinished means any state except Finished, paused and failed videos included.
    registry.addCommand("downloads", "List the unfinished downloads with their state and progress", [](CommandContext& context) {
        auto store = LibraryArguments::services();
        std::vector<std::shared_ptr<KNVideo>> unfinished;
        for (const auto& video : store.cache->videos()) {
            if (video->state() != KNVideoState::Finished)
                unfinished.push_back(video);
        }
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& video : unfinished)
                list.push_back(downloadJson(*video));
            context.emit({ { "downloads", list } });
            return kSuccess;
        }
        if (unfinished.empty())
            context.out() << "No unfinished downloads\n";
        for (const auto& video : unfinished) {
            const auto onDisk = partialBytes(*video);
            std::string progress = DownloadProgressPrinter::formatBytes(onDisk);
            // The percentage is only computed when the size is known, which rules out dividing by
            // zero. Integer division rounds down: 512 of 2048 gives 25%.
            if (video->size() > 0)
                progress += " / " + DownloadProgressPrinter::formatBytes(video->size()) + " (" + std::to_string(100 * onDisk / video->size()) + "%)";
            context.out() << video->videoID() << "  " << DownloadProgressPrinter::stateName(video->state()) << "  " << progress << "  " << platform::cli::terminalSafe(video->title());
            // Why the last attempt failed, while the video stands failed.
            if (const auto error = video->downloadError(); error && video->state() == KNVideoState::Failed)
                context.out() << "  (" << platform::cli::terminalSafe(*error) << ")";
            context.out() << '\n';
        }
        return kSuccess;
    });

    // Shared by four commands; each run reads only the field its own option filled.
    auto idOptions = std::make_shared<IdOptions>();
    auto* pause = registry.addCommand("pause", "Pause downloads (their bytes are kept)", [idOptions](CommandContext& context) {
        return setStateOfUnfinished(context, idOptions->ids, KNVideoState::Paused, "paused", [](std::size_t count) { return "Paused " + countOf(count, "download"); });
    });
    pause->add_option("ID", idOptions->ids, "Video IDs")->required();

    auto* resume = registry.addCommand("resume", "Queue paused or failed downloads again (kinora download runs them)", [idOptions](CommandContext& context) {
        return setStateOfUnfinished(context, idOptions->ids, KNVideoState::Queued, "queued",
            [](std::size_t count) { return "Queued " + countOf(count, "download") + "; kinora download continues them"; });
    });
    resume->add_option("ID", idOptions->ids, "Video IDs")->required();

    auto* remove = registry.addCommand("rm", "Remove downloads: the videos and every file of theirs, partial ones too", [idOptions](CommandContext& context) {
        auto store = LibraryArguments::services();
        auto found = LibraryArguments::videos(context, *store.cache, idOptions->ids);
        if (auto* status = std::get_if<int>(&found))
            return *status;
        const auto& videos = std::get<0>(found);
        // The temporary paths are gathered before deleteObjects, so the partial files can be
        // removed after it.
        std::vector<std::optional<std::filesystem::path>> partials;
        for (const auto& video : videos) {
            auto path = video->tempPath();
            // Reduces the nested optional to one level; an empty outer value becomes nullopt.
            partials.push_back(path ? *path : std::nullopt);
        }
        // A failed delete shows up only as a new alert in the presenter's history. The count
        // before the delete lets a new alert be detected and reported, and the partial files then
        // stay.
        const auto seen = platform::ui::AlertPresenter::shared().history().size();
        store.cache->deleteObjects(std::vector<std::shared_ptr<platform::ManagedObject>>(videos.begin(), videos.end()));
        const auto& history = platform::ui::AlertPresenter::shared().history();
        if (history.size() > seen) {
            auto alert = std::static_pointer_cast<platform::ui::AlertView>(history.back());
            return context.fail(alert->title() + ": " + alert->message());
        }
        // The library's delete leaves a partial file behind; a removed download must not.
        std::error_code ignored;
        // Removal errors are ignored; the videos are already deleted at this point.
        for (const auto& partial : partials) {
            if (partial)
                std::filesystem::remove(*partial, ignored);
        }
        if (!context.json()) {
            context.out() << "Removed " << countOf(videos.size(), "download") << '\n';
        } else {
            std::vector<std::string> removed;
            for (const auto& video : videos)
                removed.push_back(video->videoID());
            context.emit({ { "removed", removed } });
        }
        return kSuccess;
    });
    remove->add_option("ID", idOptions->ids, "Video IDs")->required();

    auto* resolve = registry.addCommand("resolve", "Print the streams of a video (title, itag, url), lowest quality first", [idOptions](CommandContext& context) {
        auto id = VideoArguments::videoID(idOptions->id);
        if (!id)
            return context.fail(id.error().localizedDescription(), kUsage);
        auto& loop = platform::RunLoop::main();
        auto wait = std::make_shared<ResolveWait>();
        // The wait object is the service's delegate and records its outcome.
        auto service = YCContentURLFetchService::create(wait);
        service->fetchContentURLOfVideoID(*id);
        // Runs the main loop until the delegate reports an outcome, or for at most five minutes.
        loop.runUntil([&] { return wait->done(); }, std::chrono::minutes(5));
        // Missing records after a failure or a timeout are reported, with the service's reason
        // when it gave one.
        if (!wait->records())
            return context.fail("cannot resolve the streams of " + *id + (wait->failure().empty() ? std::string() : ": " + wait->failure()));
        if (context.json()) {
            auto list = nlohmann::json::array();
            for (const auto& record : *wait->records())
                list.push_back({ { "title", record.at("title").stringValue() }, { "itag", record.at("itag").stringValue() }, { "url", record.at("url").stringValue() } });
            context.emit({ { "videoID", *id }, { "streams", list } });
            return kSuccess;
        }
        for (const auto& record : *wait->records())
            context.out() << platform::cli::terminalSafe(record.at("title").stringValue()) << "  " << platform::cli::terminalSafe(record.at("itag").stringValue())
                          << "  " << platform::cli::terminalSafe(record.at("url").stringValue()) << '\n';
        return kSuccess;
    });
    resolve->add_option("ID", idOptions->id, "A video ID or link")->required();
}

} // namespace kinora
