/*
 * Drives one online play run: start() creates the session and fetches the video's entry through
 * the service, and the answer builds a YCVideoDetailPlayback with this session as its view and
 * asks it to play. The playback then calls back placePlayer(), which prints the chosen record and
 * watches that one player for state changes, its finish and a position each second; or it calls
 * loadWebPage() for the fallback page, under a time limit. Every ending (finish, failure, quit)
 * passes through finish(), which records the status once, stops the timer and observers and
 * reports to the done callback. Once m_status is set, later endings and remote commands are
 * ignored.
 */
#include "playback/commands/OnlinePlaySession.h"

#include "platform/cli/ValueJson.h"
#include "platform/cli/TerminalText.h"
#include "platform/foundation/RunLoop.h"
#include "service/FeedVideoConversion.h"
#include "service/YCYoutubeService.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kinora {

namespace {

using nlohmann::json;

// Gives empty text when the key is absent or its value is not a string, so a partial record still
// prints.
std::string textOf(const platform::Dictionary& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->second.asString() ? *found->second.asString() : std::string {};
}

// Rounds to tenths: 12.34 becomes 123.4, rounds to 123, then 12.3; 7.06 becomes 70.6, rounds to
// 71, then 7.1.
double rounded(double seconds) { return std::round(seconds * 10.0) / 10.0; }

} // namespace

std::shared_ptr<OnlinePlaySession> OnlinePlaySession::start(std::string videoID, Options options, StoreServices store, std::ostream& out,
    std::function<void(int)> done)
{
    // The session is owned by a shared_ptr before fetch() runs, so weak_from_this() there already
    // refers to a live owner.
    auto session = std::make_shared<OnlinePlaySession>(options, std::move(store), out, std::move(done));
    session->fetch(videoID);
    return session;
}

OnlinePlaySession::OnlinePlaySession(Options options, StoreServices store, std::ostream& out, std::function<void(int)> done)
    : m_options(options)
    , m_store(std::move(store))
    , m_out(out)
    , m_done(std::move(done))
{
}

OnlinePlaySession::~OnlinePlaySession()
{
    m_tokens.clear();
}

void OnlinePlaySession::fetch(const std::string& videoID)
{
    m_service = YCYoutubeService::create(weak_from_this());
    m_service->fetchSingleVideo(videoID);
}

void OnlinePlaySession::serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& object, const std::optional<platform::Error>& error)
{
    // Only a non-null entry can yield fields; an error, another kind of object, a null entry or an
    // entry without fields ends the run, and the error's own text is used when there is one.
    const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&object);
    const auto fields = entry && *entry ? feedVideoFieldsOfVideo(**entry) : std::nullopt;
    if (error || !fields) {
        fail(error ? error->localizedDescription() : "the service has no such video");
        return;
    }
    // The session is the playback's view, so the playback's placePlayer and loadWebPage calls land
    // here; the quality override is set before tryToPlay so that the first address search already
    // uses it.
    m_playback = YCVideoDetailPlayback::make(m_store.cache, m_store.history, weak_from_this());
    m_playback->setQualityCodeOverride(m_options.qualityCode);
    m_playback->setVideo(fields);
    m_playback->tryToPlay();
}

void OnlinePlaySession::placePlayer(const std::shared_ptr<YCMoviePlayerController>& player)
{
    m_player = player;
    // With --no-video this player's media player plays the sound only.
    player->mediaPlayer()->setVideoEnabled(!m_options.noVideo);
    const auto& record = m_playback->currentQualityInfo();
    // A missing quality record prints an empty title and URL instead of failing.
    const platform::Dictionary none;
    const auto& info = record ? *record : none;
    json source = { { "event", "source" }, { "title", textOf(info, "title") }, { "url", textOf(info, "url") } };
    // The itag field is added to the JSON only when the record has a non-empty one.
    if (const std::string itag = textOf(info, "itag"); !itag.empty())
        source["itag"] = itag;
    line(platform::cli::jsonLine(source), "Playing " + m_playback->video()->title + " (" + textOf(info, "title") + ")");

    // A later placePlayer call drops the earlier observers, so only the newest player is watched.
    m_tokens.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<OnlinePlaySession> weak = weak_from_this();
    m_tokens.push_back(center.addObserver(kMoviePlayerPlaybackStateDidChangeNotification, [weak](const platform::Notification& n) {
        auto me = weak.lock();
        const auto player = me ? me->m_player.lock() : nullptr;
        // Notifications from any other object, or after the session or player is gone, are
        // ignored, and the Stopped state is never printed.
        if (!player || n.object != player.get() || player->playbackState() == YCMoviePlayerController::Stopped)
            return;
        const bool playing = player->playbackState() == YCMoviePlayerController::Playing;
        me->line(platform::cli::jsonLine({ { "event", "state" }, { "state", playing ? "playing" : "paused" } }), playing ? "Playing" : "Paused");
    }, player.get()));
    m_tokens.push_back(center.addObserver(kMoviePlayerPlaybackDidFinishNotification, [weak](const platform::Notification& n) {
        if (auto me = weak.lock())
            me->playerFinished(n);
    }, player.get()));
    // Assigning a new repeating timer replaces any earlier one.
    m_positionTimer = platform::Timer(platform::RunLoop::main(), std::chrono::seconds(1), platform::Timer::Repeats::Yes, [weak] {
        if (auto me = weak.lock())
            me->reportPosition();
    });
}

void OnlinePlaySession::loadWebPage(const std::string& url)
{
    m_webPage.load(url);
    std::weak_ptr<OnlinePlaySession> weak = weak_from_this();
    // Without this limit, a page that never offers the video would keep the command running
    // forever; after kWebPageTimeLimit (60 s) the run fails, unless stopWebPage has cancelled the
    // timer first.
    m_webPageLimit = platform::Timer(platform::RunLoop::main(), kWebPageTimeLimit, platform::Timer::Repeats::No, [weak, url] {
        if (const auto self = weak.lock())
            self->fail("the service gave no stream for this video, and its page " + url + " offered none of the video's length");
    });
}

void OnlinePlaySession::stopWebPage()
{
    // The limit is cancelled first, so a page that has already given its address cannot fail the
    // run later.
    m_webPageLimit.invalidate();
    m_webPage.stop();
}

void OnlinePlaySession::reportPosition()
{
    const auto player = m_player.lock();
    // Nothing to say until the media is open and knows its length.
    if (!player || player->playbackState() != YCMoviePlayerController::Playing || player->duration() <= 0.0)
        return;
    // Example: at 83.27 s of 212.04 s, JSON carries 83.3 and 212, while the text line reads "83 /
    // 212 s", because the cast drops the tenths.
    const double position = rounded(player->currentPlaybackTime());
    const double duration = rounded(player->duration());
    line(platform::cli::jsonLine({ { "event", "position" }, { "position", position }, { "duration", duration } }),
        std::to_string(static_cast<long>(position)) + " / " + std::to_string(static_cast<long>(duration)) + " s");
}

void OnlinePlaySession::playerFinished(const platform::Notification& notification)
{
    // A finish that carries an error fails the run with that text, or with "playback failed" when
    // the value is not a string.
    const auto error = notification.userInfo.find("error");
    if (error != notification.userInfo.end()) {
        fail(error->second.asString() ? *error->second.asString() : "playback failed");
        return;
    }
    line(platform::cli::jsonLine({ { "event", "finish" } }), "Finished");
    line(platform::cli::jsonLine({ { "event", "end" } }), "End");
    // Watched to the end: the next run starts from the beginning.
    if (m_playback)
        m_playback->removeMoviePlayerController();
    finish(0);
}

void OnlinePlaySession::handleKey(char key)
{
    // The Ctrl-C byte, when it arrives as a key, ends the run just as q does.
    if (key == 'q' || key == '\x03') {
        quit();
    } else if (key == ' ' && m_playback) {
        m_playback->playOrPause();
    }
}

void OnlinePlaySession::remoteControlReceived(const platform::mpris::RemoteControlEvent& event)
{
    using Event = platform::mpris::RemoteControlEvent;
    // Commands are dropped once the run has ended, and also before the playback exists.
    if (m_status || !m_playback || event.type != Event::TypeRemoteControl)
        return;
    switch (event.subtype) {
    case Event::SubtypeTogglePlayPause:
        m_playback->playOrPause();
        break;
    case Event::SubtypeNextTrack:
        m_playback->next();
        break;
    case Event::SubtypePreviousTrack:
        m_playback->prev();
        break;
    default:
        break; // play, pause, stop and seeking are not obeyed, as in the window
    }
}

void OnlinePlaySession::quit()
{
    // quit, fail and finish each return at once when a status is already set, so only the first
    // ending prints anything and reports.
    if (m_status)
        return;
    line(platform::cli::jsonLine({ { "event", "quit" } }), "Quit");
    if (m_playback)
        m_playback->removeMoviePlayerController();
    finish(0);
}

void OnlinePlaySession::fail(const std::string& message)
{
    if (m_status)
        return;
    // The message is kept for failure(); only in JSON mode does the session itself print it, as an
    // error event.
    m_failure = message;
    if (m_options.json)
        m_out << platform::cli::jsonLine({ { "event", "error" }, { "message", message } }) << '\n' << std::flush;
    // As on quit, removing the player lets the playback record the position before the run ends.
    if (m_playback)
        m_playback->removeMoviePlayerController();
    finish(1);
}

void OnlinePlaySession::finish(int status)
{
    if (m_status)
        return;
    // The status is set before the done callback runs; stopping the timer and the observers means
    // no further line follows the end.
    m_status = status;
    m_positionTimer.invalidate();
    m_tokens.clear();
    if (m_done)
        m_done(status);
}

// Each line is flushed at once, so a reader on a pipe sees every event as it happens.
void OnlinePlaySession::line(const std::string& jsonText, const std::string& text)
{
    // Text lines carry titles from the service: escaped, so that none steers the terminal
    // or breaks the line.
    m_out << (m_options.json ? jsonText : platform::cli::terminalSafe(text)) << '\n' << std::flush;
}

} // namespace kinora
