/*
 * Registers the play command and runs it. A single argument naming one video the library lacks,
 * with no folder or playlist, plays online through an OnlinePlaySession; anything else builds a
 * queue from the library and plays it through a PlaySession on a media player made here. Either
 * way the main run loop runs until the session's done callback stores the status and stops the
 * loop, while terminal keys, interrupt signals and the desktop media controls reach the session
 * through weak references. A failure message left on the session becomes the command's error;
 * otherwise the stored status is returned.
 */
#include "playback/commands/PlayCommands.h"

#include "platform/cli/InterruptSignal.h"
#include "platform/cli/TerminalKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/mpris/MprisService.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/VideoArguments.h"
#include "playback/commands/OnlinePlaySession.h"
#include "playback/commands/PlayQueue.h"
#include "playback/commands/PlaySession.h"

#include <memory>
#include <optional>

namespace kinora {

namespace {

using platform::cli::CommandContext;

// Filled by the command-line parser; a single shared instance is captured by the command's
// callback and read when it runs.
struct PlayOptions {
    std::vector<std::string> ids;
    std::string folder;
    std::string playlist;
    int start { 0 };
    // Only "off", "all" or "one" get past the parser's check.
    std::string repeat { "off" };
    bool shuffle { false };
    bool noVideo { false };
    bool json { false };
    std::string quality;
};

// The running application's services when there are any, otherwise the store under the
// chosen home for this one command.
StoreServices services()
{
    (void)platform::RunLoop::main();
    if (auto shared = StoreServices::shared())
        return shared;
    return StoreServices::create();
}

// The desktop's media keys and applets reach a player in a terminal as they reach the
// window's: the same service, under a name of this process's own, beside the window's.
// Without a session bus the command plays on without them (a terminal needs no word on it).
template <typename Session> std::unique_ptr<platform::mpris::MprisService> startMediaControls(const std::shared_ptr<Session>& session)
{
    // The callback holds the session weakly, so the service never keeps it alive, and events that
    // arrive after it is gone are dropped.
    auto started = platform::mpris::MprisService::start([weak = std::weak_ptr<Session>(session)](const platform::mpris::RemoteControlEvent& event) {
        if (const auto alive = weak.lock())
            alive->remoteControlReceived(event);
    }, {}, platform::mpris::MprisService::BusName::PerProcess);
    // A failed start yields null, and play goes on without media controls; callers hold the result
    // only for the length of the loop.
    return started ? std::move(*started) : nullptr;
}

int repeatModeOf(const std::string& name)
{
    // Example: "all" gives 1, "one" gives 2, and "off" or any other name gives 0.
    return name == "all" ? 1 : name == "one" ? 2 : 0;
}

// One video the library does not have plays online, as the detail screen plays it.
int playOnline(CommandContext& context, const PlayOptions& options, const std::string& videoID, StoreServices store)
{
    OnlinePlaySession::Options sessionOptions;
    // JSON lines are on when either the command's own --json or the context's JSON setting asks
    // for them.
    sessionOptions.json = options.json || context.json();
    sessionOptions.noVideo = options.noVideo;
    if (!options.quality.empty())
        sessionOptions.qualityCode = KNVideo::qualityCodeofQuality(options.quality);
    std::optional<int> status;
    auto& loop = platform::RunLoop::main();
    // The check below covers a done callback that has already run before start() returns: status
    // is then set, and the loop is never run.
    const auto session = OnlinePlaySession::start(videoID, sessionOptions, std::move(store), context.out(), [&status, &loop](int result) {
        status = result;
        loop.stop();
    });
    if (!status) {
        const std::weak_ptr<OnlinePlaySession> weak = session;
        // Keys, the interrupt handler and media controls exist only for the loop's run, and each
        // reaches the session weakly.
        const platform::cli::TerminalKeys keys([weak](char key) {
            if (const auto alive = weak.lock())
                alive->handleKey(key);
        });
        // An interrupt quits as q does, so the position is saved and the status is 0.
        const platform::cli::InterruptSignal interrupt([weak] {
            if (const auto alive = weak.lock())
                alive->quit();
        });
        const auto mediaControls = startMediaControls(session);
        loop.run();
    }
    // A failure message wins over the status and becomes the command's error output.
    if (!session->failure().empty())
        return context.fail(session->failure());
    // A loop that stops with no status and no failure counts as kFailure.
    return status.value_or(platform::cli::kFailure);
}

} // namespace

void registerPlayCommands(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<PlayOptions>();
    auto* play = registry.addCommand("play", "Play downloaded videos, or one video online (keys: space pause, n next, p previous, q quit)", [options](CommandContext& context) {
        // The IDs always go into the request; folder and playlist are set only when they are
        // given.
        PlayQueueRequest request { options->ids, std::nullopt, std::nullopt };
        if (!options->folder.empty())
            request.folder = options->folder;
        if (!options->playlist.empty())
            request.playlist = options->playlist;
        auto store = services();
        // Example: `play ID` with one argument tries online play; any other argument count, a
        // folder or a playlist goes straight to the queue.
        if (options->ids.size() == 1 && !request.folder && !request.playlist) {
            // Links resolve to IDs here; an argument that yields no ID or several, or names an
            // added video, falls through to the library queue.
            const auto ids = VideoArguments::videoIDs(options->ids);
            if (ids && ids->size() == 1 && !store.cache->isVideoWithIDAdded(ids->front()))
                return playOnline(context, *options, ids->front(), store);
        }
        auto queue = playQueue(store, request);
        // A queue error also supplies its own code as the exit status.
        if (!queue)
            return context.fail(queue.error().localizedDescription(), int(queue.error().code()));
        // Example: a queue of 5 accepts --start 0 to 4; 5 or -1 fails with a usage error.
        if (options->start < 0 || options->start >= int(queue->size()))
            return context.fail("--start must be from 0 to " + std::to_string(queue->size() - 1), platform::cli::kUsage);
        // The media player is made only after every check has passed, so a bad --start fails
        // before any player exists.
        auto player = platform::media::makeMediaPlayer();
        if (!player)
            return context.fail("no media player on this system");
        player->setVideoEnabled(!options->noVideo);

        std::optional<int> status;
        auto& loop = platform::RunLoop::main();
        const PlaySession::Options sessionOptions { options->start, repeatModeOf(options->repeat), options->shuffle, options->json || context.json() };
        const auto session = PlaySession::start(std::move(*queue), sessionOptions, player, context.out(), [&status, &loop](int result) {
            status = result;
            loop.stop();
        });
        if (!status) {
            const std::weak_ptr<PlaySession> weak = session;
            const platform::cli::TerminalKeys keys([weak](char key) {
                if (const auto alive = weak.lock())
                    alive->handleKey(key);
            });
            // SIGTERM and SIGINT end the run as "q" does, so the terminal is given back
            // in order.
            const platform::cli::InterruptSignal interrupt([weak] {
                if (const auto alive = weak.lock())
                    alive->handleKey('q');
            });
            const auto mediaControls = startMediaControls(session);
            loop.run();
        }
        if (!session->failure().empty())
            return context.fail(session->failure());
        return status.value_or(platform::cli::kFailure);
    });
    play->add_option("ID", options->ids, "Video IDs or links (default: the whole library)");
    play->add_option("--folder", options->folder, "Play a folder in its order")->option_text("NAME");
    play->add_option("--playlist", options->playlist, "Play a playlist in its order")->option_text("NAME");
    play->add_option("--start", options->start, "Start at this entry of the queue, 0 first")->option_text("N");
    // The membership check rejects other values before repeatModeOf sees them.
    play->add_option("--repeat", options->repeat, "Repeat nothing, the whole queue or the current video")->check(CLI::IsMember({ "off", "all", "one" }));
    play->add_flag("--shuffle", options->shuffle, "Play the queue in random order");
    play->add_flag("--no-video", options->noVideo, "Play the sound only");
    play->add_flag("--json", options->json, "Print a JSON line for every event");
    // Only these four names reach qualityCodeofQuality.
    play->add_option("--quality", options->quality, "Online: the stream quality wanted (default: the playback preference)")
        ->check(CLI::IsMember({ "240p", "360p", "720p", "1080p" }));
}

} // namespace kinora
