/*
 * Runs one playback session. start() makes the queue controller over the given player and
 * registers the session as the player's observer and the controller's delegate. It then starts a
 * once-a-second position report. Controller and player callbacks, keys and desktop media commands
 * all pass through the session. The session writes each event as a JSON line or as text and keeps
 * the desktop's now-playing info current. finish() is the one way out: it sets m_status, after
 * which reports and keys are ignored, stops the timer and controller, and calls `done`.
 */
#include "playback/commands/PlaySession.h"

#include "cache/KNVideo.h"
#include "platform/cli/ValueJson.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "service/YCStringUtil.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>

namespace kinora {

using nlohmann::json;
using platform::media::PlayerStatus;

namespace {

std::string videoIDOf(const YCAVPlayerVideo& entry)
{
    // An entry without a video reports an empty ID instead of failing.
    return entry.video ? entry.video->videoID() : std::string();
}

// Seconds rounded to a tenth, so positions print as 12.0 rather than 11.999999.
double tenths(double seconds)
{
    // For example, 11.96 becomes 119.6, rounds to 120 and returns 12.0.
    return std::round(seconds * 10.0) / 10.0;
}

} // namespace

std::shared_ptr<PlaySession> PlaySession::start(std::vector<YCAVPlayerVideo> videos, Options options,
    std::shared_ptr<platform::media::MediaPlayer> player, std::ostream& out, std::function<void(int)> done)
{
    auto session = std::make_shared<PlaySession>(options, out, std::move(done));
    const int count = int(videos.size());
    // An out-of-range start, such as 5 for a queue of 3, falls back to the first entry.
    if (options.start < 0 || options.start >= count)
        options.start = 0;
    session->m_controller = YCAVPlayerController::make(std::move(videos), options.start, player);
    if (!session->m_controller) {
        // The session is still returned, so the caller can read exitStatus() and failure(). With a
        // player given, an empty controller is reported as nothing to play.
        session->fail(player ? "nothing to play" : "no media player on this system");
        return session;
    }
    player->addObserver(std::static_pointer_cast<platform::media::MediaPlayerObserver>(session));
    session->m_controller->setDelegate(std::static_pointer_cast<YCAVPlayerControllerDelegate>(session));
    session->m_controller->setRepeatMode(options.repeatMode);
    if (options.shuffle)
        session->m_controller->setShuffleMode(1);
    session->reportStart();
    // The timer holds only a weak pointer, so it does not keep the session alive; a tick after the
    // session is gone does nothing.
    std::weak_ptr<PlaySession> weak = session;
    session->m_positionTimer = platform::Timer(platform::RunLoop::main(), std::chrono::seconds(1), platform::Timer::Repeats::Yes, [weak] {
        if (const auto me = weak.lock())
            me->reportPosition();
    });
    return session;
}

PlaySession::PlaySession(Options options, std::ostream& out, std::function<void(int)> done)
    : m_options(options)
    , m_out(out)
    , m_done(std::move(done))
{
}

PlaySession::~PlaySession()
{
    if (m_controller) {
        // The delegate is cleared before stop(), so nothing stop() reports reaches a session being
        // destroyed.
        m_controller->setDelegate({});
        m_controller->stop();
    }
}

void PlaySession::line(const std::string& jsonText, const std::string& text)
{
    // Text lines carry titles from the service: escaped, so that none steers the terminal
    // or breaks the line.
    m_out << (m_options.json ? jsonText : platform::cli::terminalSafe(text)) << '\n' << std::flush;
}

void PlaySession::publishNowPlaying()
{
    using platform::media::NowPlayingInfoCenter;
    using platform::media::NowPlayingState;
    auto& center = NowPlayingInfoCenter::defaultCenter();
    // After finish, or without a controller, the desktop is told that nothing plays.
    if (m_status || !m_controller) {
        center.setNowPlayingInfo(std::nullopt);
        center.setPlaybackState(NowPlayingState::Stopped);
        return;
    }
    // As the offline player screen shows it: the entry's number and title, its place in
    // the queue.
    const auto& entry = m_controller->currVideo();
    platform::media::NowPlayingInfo info;
    // Numbered from 1: index 0 of a 3-entry queue shows as "1. title", track 1 of 3.
    info.title = std::to_string(m_controller->currIndex() + 1) + ". " + entry.title;
    info.artist = entry.author;
    info.albumTrackNumber = m_controller->currIndex() + 1;
    info.albumTrackCount = static_cast<int>(m_controller->videos().size());
    center.setNowPlayingInfo(info);
    // Any controller state other than playing is published as paused.
    center.setPlaybackState(m_controller->state() == YCAVPlayerController::StatePlaying ? NowPlayingState::Playing : NowPlayingState::Paused);
}

void PlaySession::reportStart()
{
    publishNowPlaying();
    const auto& entry = m_controller->currVideo();
    const int index = m_controller->currIndex();
    line(platform::cli::jsonLine({ { "event", "start" }, { "index", index }, { "videoID", videoIDOf(entry) }, { "title", entry.title } }),
        "Playing " + std::to_string(index + 1) + "/" + std::to_string(m_controller->videos().size()) + ": " + entry.title);
}

void PlaySession::reportPosition()
{
    // Position is reported only while playing and before the session has finished.
    if (m_status || m_controller->state() != YCAVPlayerController::StatePlaying)
        return;
    // A negative time counts as 0. A negative duration is unknown and prints as null, or as
    // "--:--" in text.
    const double position = tenths(std::max(0.0, m_controller->currentTime()));
    const double duration = m_controller->duration();
    json document { { "event", "position" }, { "position", position } };
    document["duration"] = duration >= 0 ? json(tenths(duration)) : json(nullptr);
    // Text uses whole seconds, truncated: 75.9 is formatted as 75.
    line(platform::cli::jsonLine(document), YCStringUtil::formatDurationWithInteger(std::int64_t(position)) + " / "
            + (duration >= 0 ? YCStringUtil::formatDurationWithInteger(std::int64_t(duration)) : std::string("--:--")));
}

void PlaySession::playerControllerDidChangePlaybackState(YCAVPlayerController&, int state)
{
    if (m_status)
        return;
    publishNowPlaying();
    // As in publishNowPlaying, every state but playing is reported as paused.
    const char* name = state == YCAVPlayerController::StatePlaying ? "playing" : "paused";
    line(platform::cli::jsonLine({ { "event", "state" }, { "state", name } }), state == YCAVPlayerController::StatePlaying ? "Playing" : "Paused");
}

void PlaySession::playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo&)
{
    reportStart();
}

void PlaySession::playerControllerDidFinishPlayingVideo(YCAVPlayerController& controller, const YCAVPlayerVideo& entry)
{
    line(platform::cli::jsonLine({ { "event", "finish" }, { "index", controller.currIndex() }, { "videoID", videoIDOf(entry) } }), "Finished: " + entry.title);
}

void PlaySession::playerControllerDidFinishPlayingPlaylist(YCAVPlayerController&, const std::vector<YCAVPlayerVideo>&)
{
    line(platform::cli::jsonLine({ { "event", "end" } }), "End of the queue");
    // Reaching the end of the queue ends the session with status 0.
    finish(0);
}

void PlaySession::playerStatusDidChange(platform::media::MediaPlayer& player, PlayerStatus status)
{
    if (status == PlayerStatus::Failed)
        fail(player.error() ? player.error()->localizedDescription() : "the video cannot be played");
}

void PlaySession::playerItemDidFinish(platform::media::MediaPlayer&, const std::optional<platform::Error>& error)
{
    // Only an item that ends with an error stops the session; a clean finish is left to the
    // controller.
    if (error)
        fail(error->localizedDescription());
}

void PlaySession::fail(const std::string& message)
{
    // Only the first failure counts; a failure after finish or quit is dropped.
    if (m_status)
        return;
    json document { { "event", "error" }, { "message", message } };
    if (m_controller)
        document["index"] = m_controller->currIndex();
    // Text mode says it once, on standard error, as every command's failure; JSON keeps the
    // event in the stream as well.
    if (m_options.json)
        m_out << platform::cli::jsonLine(document) << '\n' << std::flush;
    // Kept for the caller's one line on standard error; in text mode nothing is written to m_out.
    m_failure = "Playback failed: " + message;
    finish(1);
}

void PlaySession::handleKey(char key)
{
    // After finish, or without a controller, keys do nothing.
    if (m_status || !m_controller)
        return;
    switch (key) {
    case ' ':
        // Space toggles between pause and play by the controller's current state.
        m_controller->state() == YCAVPlayerController::StatePlaying ? m_controller->pause() : m_controller->play();
        break;
    case 'n':
        m_controller->next();
        break;
    case 'p':
        m_controller->prev();
        break;
    case 'q':
    case 3: // Ctrl-C and Ctrl-D, read raw
    case 4:
        line(platform::cli::jsonLine({ { "event", "quit" } }), "Stopped");
        finish(0);
        break;
    default:
        break;
    }
}

void PlaySession::remoteControlReceived(const platform::mpris::RemoteControlEvent& event)
{
    using Event = platform::mpris::RemoteControlEvent;
    // Only remote-control events are handled. They go through handleKey, so its guard applies
    // after finish too.
    if (event.type != Event::TypeRemoteControl)
        return;
    switch (event.subtype) {
    case Event::SubtypeTogglePlayPause:
        handleKey(' ');
        break;
    case Event::SubtypeNextTrack:
        handleKey('n');
        break;
    case Event::SubtypePreviousTrack:
        handleKey('p');
        break;
    default:
        break; // play, pause, stop and seeking are not obeyed, as in the window
    }
}

void PlaySession::finish(int status)
{
    // Runs once; later calls change nothing.
    if (m_status)
        return;
    // m_status is set first, so callbacks raised by the steps below hit the early returns.
    // publishNowPlaying then clears the desktop info.
    m_status = status;
    m_positionTimer.invalidate();
    publishNowPlaying();
    if (m_controller)
        m_controller->stop();
    // `done` runs last, after the session has stopped, and at most once because of the guard
    // above.
    if (m_done)
        m_done(status);
}

} // namespace kinora
