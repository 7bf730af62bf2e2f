/*
 * Publishes the now-playing center on D-Bus as an MPRIS media player, served from a thread of its
 * own. The main thread copies the center's info, its playback state and a progress snapshot of its
 * player into State under the mutex, sets changed and writes the eventfd. The bus thread then
 * emits property changes and Seeked. Getters on the bus thread read only that snapshot. Methods
 * and property writes never touch a player there: they post a command to the handler or an action
 * to the main loop. start() opens the bus, registers both interfaces and takes a name; the
 * constructor installs the center listener before starting the thread.
 */
#include "platform/mpris/MprisService.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerObserver.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/FileURL.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace platform::mpris {

namespace {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kErrorDomain = "MprisServiceErrorDomain";
// The range of rates offered to clients. Rate writes clamp into it, and Rate reads are clamped to
// it too.
constexpr double kMinimumRate = 0.5;
constexpr double kMaximumRate = 2.0;

// sd-bus returns negative errno values, while the error stores the positive code and its text.
Error busError(const std::string& what, int negativeErrno)
{
    return Error(kErrorDomain, -negativeErrno, what + ": " + std::strerror(-negativeErrno));
}

} // namespace

// Everything the bus thread and the main thread share. The bus and the vtables belong to
// the bus thread once it runs; the main thread only touches the snapshot (under the
// mutex) and the wake-up descriptor.
struct MprisService::State {
    // Owned by State and flushed and closed in its destructor.
    sd_bus* bus { nullptr };
    sd_bus_slot* rootSlot { nullptr };
    sd_bus_slot* playerSlot { nullptr };
    std::string busName;
    Handler handler;
    // An eventfd that the main thread writes to in order to end the bus thread's poll.
    FileDescriptor wakeUp;
    std::thread thread;
    std::atomic<bool> stopping { false };
    // Set by the main thread after each snapshot; the bus thread clears it and emits.
    std::atomic<bool> changed { false };
    // The id from the center's addListener(), kept for removal.
    int listener { 0 };

    // Where the player was when the main thread last looked, and how it moves from there;
    // the bus thread extrapolates Position from it on its own clock.
    struct Progress {
        bool hasPlayer { false };
        double position { 0 };
        double rate { 0 };
        double lastRate { 1 }; // the rate to report while paused
        double volume { 1 };
        double duration { -1 };
        // When the position was read; Position extrapolates from this point.
        std::chrono::steady_clock::time_point stamp {};
    };

    std::mutex mutex;
    std::optional<media::NowPlayingInfo> info;
    media::NowPlayingState playbackState { media::NowPlayingState::Stopped };
    Progress progress;
    // A seek to announce (Seeked), in microseconds.
    std::optional<std::int64_t> seeked;
    // Set only when the rate, volume, player presence or seekability changes, so Rate, Volume and
    // CanSeek are emitted only then.
    bool progressChanged { false };

    // Main thread only: the player watched for rate changes and seeks.
    std::weak_ptr<State> self;
    // The player the watcher is registered with, compared with the center's player on each
    // refresh.
    std::weak_ptr<media::MediaPlayer> watched;
    std::shared_ptr<media::MediaPlayerObserver> watcher;

    ~State()
    {
        sd_bus_slot_unref(playerSlot);
        sd_bus_slot_unref(rootSlot);
        if (bus)
            sd_bus_flush_close_unref(bus);
    }

    void wake()
    {
        // Adds 1 to the eventfd counter. Several wakes before the thread reads collapse into one
        // read.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeUp.get(), &one, sizeof one);
    }

    void serve();

    // Main thread: takes a new snapshot of the player (and watches a new one).
    void refreshProgress(bool seekedNow);

    std::int64_t positionNow()
    {
        std::lock_guard lock(mutex);
        return positionLocked();
    }
    // The caller holds the mutex.
    std::int64_t positionLocked() const
    {
        if (!progress.hasPlayer)
            return 0;
        double position = progress.position;
        // For example, a position of 10 s at rate 1.5, read 2 s after the stamp, gives 13 s, which
        // is clamped to 0..duration and returned as 13000000 µs.
        if (progress.rate != 0)
            position += progress.rate * std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.stamp).count();
        position = std::max(0.0, position);
        if (progress.duration > 0)
            position = std::min(position, progress.duration);
        return std::int64_t(std::llround(position * 1e6));
    }
};

namespace {

using State = MprisService::State;

// userdata is the State registered with both vtables in start().
State& stateOf(void* userdata)
{
    return *static_cast<State*>(userdata);
}

// Hands a command to the main run loop; the service may be gone by the time it runs.
void deliver(State& state, int subtype)
{
    // Without a handler the command is dropped, though the method still replies.
    if (!state.handler)
        return;
    // The handler is copied into the post. The vtable supplies the subtype: Next, for example,
    // becomes SubtypeNextTrack.
    RunLoop::performOnMain([handler = state.handler, subtype] { handler(RemoteControlEvent { RemoteControlEvent::TypeRemoteControl, subtype }); });
}

int replyEmpty(sd_bus_message* message)
{
    // The reply has an empty signature and carries no values.
    return sd_bus_reply_method_return(message, "");
}

// Acts on the player of what plays, on the main run loop (nothing when none plays), then
// looks at it again: a volume or rate set here is seen at once.
void withPlayer(State& state, std::function<void(media::MediaPlayer&)> action)
{
    // Captures the weak State, so a queued action does not keep the service alive.
    RunLoop::performOnMain([weak = state.self, action = std::move(action)] {
        // The player is looked up when the action runs, not when the call arrived.
        const auto player = media::NowPlayingInfoCenter::defaultCenter().player();
        if (!player)
            return;
        action(*player);
        // The snapshot is refreshed only if the service still exists.
        if (const auto alive = weak.lock())
            alive->refreshProgress(false);
    });
}

// Seek takes an offset relative to the current position, in microseconds.
int methodSeek(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    std::int64_t offset = 0;
    const int r = sd_bus_message_read(message, "x", &offset);
    if (r < 0)
        return r;
    withPlayer(stateOf(userdata), [offset](media::MediaPlayer& player) {
        // Items without a known duration are not seekable, which matches CanSeek.
        if (player.duration() <= 0)
            return;
        // For example, at 30 s an offset of -45000000 gives -15 s, which clamps to 0. An unknown
        // time (-1) counts as 0.
        const double target = std::max(0.0, player.currentTime()) + double(offset) / 1e6;
        player.seek(std::clamp(target, 0.0, player.duration()));
    });
    return replyEmpty(message);
}

std::string trackIdOf(const media::NowPlayingInfo& info)
{
    // A track id is the album track number under a fixed path, with negative numbers made 0.
    // SetPosition accepts a position only for the id built here.
    return "/org/kinora/queue/" + std::to_string(std::max(info.albumTrackNumber, 0));
}

int methodSetPosition(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    const char* track = nullptr;
    std::int64_t position = 0;
    const int r = sd_bus_message_read(message, "ox", &track, &position);
    if (r < 0)
        return r;
    auto& state = stateOf(userdata);
    bool current = false;
    {
        std::lock_guard lock(state.mutex);
        // Compared against the snapshot under the mutex, because the main thread writes info.
        current = state.info && trackIdOf(*state.info) == track;
    }
    // A position for another track, or outside this one, is ignored, as the interface says.
    if (current && position >= 0) {
        withPlayer(state, [position](media::MediaPlayer& player) {
            // Microseconds become seconds: 90000000 is 90 s.
            const double seconds = double(position) / 1e6;
            if (player.duration() > 0 && seconds <= player.duration())
                player.seek(seconds);
        });
    }
    return replyEmpty(message);
}

int getPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    // Computed afresh on each read, because Position emits no changes.
    return sd_bus_message_append(reply, "x", stateOf(userdata).positionNow());
}

int getRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    // While paused, the last forward rate is reported, or 1 if there has been none.
    const double rate = state.progress.rate != 0 ? state.progress.rate : state.progress.lastRate;
    // Scanning runs faster than the rates offered; it reads as the fastest.
    return sd_bus_message_append(reply, "d", std::clamp(rate, kMinimumRate, kMaximumRate));
}

int getVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    return sd_bus_message_append(reply, "d", state.progress.volume);
}

int getCanSeek(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    // Seekable only with a player whose duration is known and positive.
    return sd_bus_message_append(reply, "b", state.progress.hasPlayer && state.progress.duration > 0 ? 1 : 0);
}

int getMinimumRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "d", kMinimumRate);
}

int getMaximumRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "d", kMaximumRate);
}

int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata, sd_bus_error*)
{
    double volume = 0;
    const int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0)
        return r;
    // A setter that returns a negative errno makes sd-bus answer the write with an error.
    if (!std::isfinite(volume))
        return -EINVAL;
    volume = std::clamp(volume, 0.0, 1.0);
    // The volume is already clamped to 0..1, the same range the player takes.
    withPlayer(stateOf(userdata), [volume](media::MediaPlayer& player) { player.setVolume(float(volume)); });
    return 0;
}

int setRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata, sd_bus_error*)
{
    double rate = 0;
    const int r = sd_bus_message_read(value, "d", &rate);
    if (r < 0)
        return r;
    if (!std::isfinite(rate))
        return -EINVAL;
    // Zero would be a pause; the interface asks for Pause for that.
    if (rate == 0)
        return 0;
    // For example, 3.0 becomes 2.0, and 0.25 or a negative rate becomes 0.5.
    rate = std::clamp(rate, kMinimumRate, kMaximumRate);
    withPlayer(stateOf(userdata), [rate](media::MediaPlayer& player) {
        // A paused player keeps its pause; the rate applies while it plays.
        if (player.rate() != 0.0f)
            player.setRate(float(rate));
    });
    return 0;
}

// Raise, Quit and OpenUri reply with success and do nothing; CanRaise and CanQuit say false.
int methodNoEffect(sd_bus_message* message, void*, sd_bus_error*)
{
    return replyEmpty(message);
}

// Each transport method is this template with its own subtype. It replies at once, and the command
// runs later on the main loop.
template <int Subtype> int methodCommand(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    deliver(stateOf(userdata), Subtype);
    return replyEmpty(message);
}

template <bool Value> int getBool(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "b", Value ? 1 : 0);
}

int getIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "s", "Kinora");
}

int getDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    return sd_bus_message_append(reply, "s", "kinora");
}

int getNoStrings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*)
{
    // An empty string array, with count 0.
    return sd_bus_message_append(reply, "as", 0);
}

int getPlaybackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    const char* status = state.playbackState == media::NowPlayingState::Playing ? "Playing"
        : state.playbackState == media::NowPlayingState::Paused                ? "Paused"
                                                                               : "Stopped";
    return sd_bus_message_append(reply, "s", status);
}

// Whether a queue is loaded: then the player can go back and forth, play and pause.
int getHasItem(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    // Uses the same condition as getMetadata: once playback has stopped nothing is offered, even
    // if info is still kept.
    return sd_bus_message_append(reply, "b", state.info && state.playbackState != media::NowPlayingState::Stopped ? 1 : 0);
}

// Appends one a{sv} entry: the key, then the values in a variant of the given signature. It stops
// at the first failure and returns that negative code.
template <typename... Values> int appendEntry(sd_bus_message* reply, const char* key, const char* signature, Values... values)
{
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(reply, "s", key);
    if (r >= 0)
        r = sd_bus_message_open_container(reply, 'v', signature);
    if (r >= 0)
        r = sd_bus_message_append(reply, signature, values...);
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    return r;
}

int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto& state = stateOf(userdata);
    std::lock_guard lock(state.mutex);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0)
        return r;
    // While stopped, or without info, an empty dictionary is published.
    if (state.info && state.playbackState != media::NowPlayingState::Stopped) {
        const auto& info = *state.info;
        const std::string trackId = trackIdOf(info);
        r = appendEntry(reply, "mpris:trackid", "o", trackId.c_str());
        if (r >= 0)
            r = appendEntry(reply, "xesam:title", "s", info.title.c_str());
        if (r >= 0 && !info.album.empty())
            r = appendEntry(reply, "xesam:album", "s", info.album.c_str());
        if (r >= 0 && !info.artist.empty())
            r = appendEntry(reply, "xesam:artist", "as", 1, info.artist.c_str());
        if (r >= 0 && info.albumTrackNumber > 0)
            r = appendEntry(reply, "xesam:trackNumber", "i", std::int32_t(info.albumTrackNumber));
        // MPRIS names no field for the length of the queue; this one is ours.
        if (r >= 0 && info.albumTrackCount > 0)
            r = appendEntry(reply, "kinora:trackCount", "i", std::int32_t(info.albumTrackCount));
        // The info's duration takes precedence, then the player's duration; a negative result
        // leaves out mpris:length.
        const double length = info.duration >= 0 ? info.duration : state.progress.hasPlayer ? state.progress.duration : -1;
        if (r >= 0 && length >= 0)
            r = appendEntry(reply, "mpris:length", "x", std::int64_t(std::llround(length * 1e6)));
        // A local artwork file is offered as a file URL in preference to a remote address.
        if (r >= 0 && !info.artworkPath.empty())
            r = appendEntry(reply, "mpris:artUrl", "s", net::fileURLOfPath(info.artworkPath).c_str());
        else if (r >= 0 && !info.artworkUrl.empty())
            r = appendEntry(reply, "mpris:artUrl", "s", info.artworkUrl.c_str());
        if (r >= 0 && !info.url.empty())
            r = appendEntry(reply, "xesam:url", "s", info.url.c_str());
        // On failure the error code goes back to sd-bus instead of the reply.
        if (r < 0)
            return r;
    }
    return sd_bus_message_close_container(reply);
}

constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;
// serve() emits the properties flagged to emit changes; const properties are read once by clients.
constexpr auto kEmits = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr auto kUnprivileged = SD_BUS_VTABLE_UNPRIVILEGED;

const sd_bus_vtable kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", methodNoEffect, kUnprivileged),
    SD_BUS_METHOD("Quit", "", "", methodNoEffect, kUnprivileged),
    SD_BUS_PROPERTY("CanQuit", "b", getBool<false>, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", getBool<false>, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", getBool<false>, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", getIdentity, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", getDesktopEntry, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", getNoStrings, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", getNoStrings, 0, kConst),
    SD_BUS_VTABLE_END,
};

// Methods and writable properties are open to unprivileged callers.
const sd_bus_vtable kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", methodCommand<RemoteControlEvent::SubtypeNextTrack>, kUnprivileged),
    SD_BUS_METHOD("Previous", "", "", methodCommand<RemoteControlEvent::SubtypePreviousTrack>, kUnprivileged),
    SD_BUS_METHOD("Pause", "", "", methodCommand<RemoteControlEvent::SubtypePause>, kUnprivileged),
    SD_BUS_METHOD("PlayPause", "", "", methodCommand<RemoteControlEvent::SubtypeTogglePlayPause>, kUnprivileged),
    SD_BUS_METHOD("Stop", "", "", methodCommand<RemoteControlEvent::SubtypeStop>, kUnprivileged),
    SD_BUS_METHOD("Play", "", "", methodCommand<RemoteControlEvent::SubtypePlay>, kUnprivileged),
    SD_BUS_METHOD("Seek", "x", "", methodSeek, kUnprivileged),
    SD_BUS_METHOD("SetPosition", "ox", "", methodSetPosition, kUnprivileged),
    SD_BUS_METHOD("OpenUri", "s", "", methodNoEffect, kUnprivileged),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", getPlaybackStatus, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", getRate, setRate, 0, kEmits | kUnprivileged),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, kEmits),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", getVolume, setVolume, 0, kEmits | kUnprivileged),
    // Changes of Position are announced by Seeked alone, as the interface says.
    SD_BUS_PROPERTY("Position", "x", getPosition, 0, 0),
    SD_BUS_PROPERTY("MinimumRate", "d", getMinimumRate, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", getMaximumRate, 0, kConst),
    SD_BUS_PROPERTY("CanGoNext", "b", getHasItem, 0, kEmits),
    SD_BUS_PROPERTY("CanGoPrevious", "b", getHasItem, 0, kEmits),
    SD_BUS_PROPERTY("CanPlay", "b", getHasItem, 0, kEmits),
    SD_BUS_PROPERTY("CanPause", "b", getHasItem, 0, kEmits),
    SD_BUS_PROPERTY("CanSeek", "b", getCanSeek, 0, kEmits),
    SD_BUS_PROPERTY("CanControl", "b", getBool<true>, 0, kConst),
    SD_BUS_VTABLE_END,
};

// Converts the absolute CLOCK_MONOTONIC deadline from sd-bus, in microseconds, to poll's relative
// milliseconds, rounding up; -1 waits with no limit. For example, due at 5000500 µs with now at
// 5000000 µs gives (500+999)/1000 = 1 ms.
int pollTimeout(sd_bus* bus)
{
    std::uint64_t due = 0;
    if (sd_bus_get_timeout(bus, &due) < 0 || due == UINT64_MAX)
        return -1;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUsec = std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
    return due <= nowUsec ? 0 : int((due - nowUsec + 999) / 1000);
}

} // namespace

namespace {

// Tells the service of every rate change, seek and end of the player of what plays.
class PlayerWatcher final : public media::MediaPlayerObserver {
public:
    explicit PlayerWatcher(std::weak_ptr<State> state) : m_state(std::move(state)) {}

    // Every report leads to a new snapshot, and only a seek also announces Seeked.
    void playerStatusDidChange(media::MediaPlayer&, media::PlayerStatus) override { refresh(false); }
    void playerRateDidChange(media::MediaPlayer&, float) override { refresh(false); }
    void playerItemDidFinish(media::MediaPlayer&, const std::optional<Error>&) override { refresh(false); }
    void playerDidSeek(media::MediaPlayer&, double) override { refresh(true); }

private:
    void refresh(bool seeked)
    {
        if (const auto state = m_state.lock())
            state->refreshProgress(seeked);
    }
    std::weak_ptr<State> m_state;
};

} // namespace

void MprisService::State::refreshProgress(bool seekedNow)
{
    // The center's player may change without any report from the old one, so each refresh first
    // moves the watcher.
    const auto player = media::NowPlayingInfoCenter::defaultCenter().player();
    if (player != watched.lock()) {
        // The watcher is removed from the old player, so a replaced player stops reporting here.
        if (const auto old = watched.lock(); old && watcher)
            old->removeObserver(watcher.get());
        watched = player;
        watcher.reset();
        if (player) {
            watcher = std::make_shared<PlayerWatcher>(self);
            player->addObserver(watcher);
        }
    }
    {
        std::lock_guard lock(mutex);
        // A fresh Progress: with no player it reads as empty with position 0, and lastRate carries
        // over.
        Progress next;
        next.lastRate = progress.lastRate;
        if (player) {
            next.hasPlayer = true;
            next.position = std::max(0.0, player->currentTime());
            next.rate = player->rate();
            // Only forward rates become the rate reported while paused.
            if (next.rate > 0)
                next.lastRate = next.rate;
            next.volume = player->volume();
            next.duration = player->duration();
            next.stamp = std::chrono::steady_clock::now();
        }
        // Position is left out because it moves continuously and is announced only through Seeked.
        // Duration counts only as known or not, which is what CanSeek shows.
        if (next.hasPlayer != progress.hasPlayer || next.rate != progress.rate || next.volume != progress.volume
            || (next.duration > 0) != (progress.duration > 0))
            progressChanged = true;
        progress = next;
        if (seekedNow)
            seeked = std::int64_t(std::llround(next.position * 1e6));
    }
    // Set after the mutex is released; serve() reads the other flags under it.
    changed = true;
    wake();
}

// The bus thread's loop: process every pending message, emit what the main thread changed, then
// wait in poll on the bus and the eventfd until either has work or the sd-bus timeout falls due.
void MprisService::State::serve()
{
    while (!stopping) {
        int r = 0;
        // sd_bus_process returns a positive value while it did work, so this runs until the queue
        // is empty.
        while ((r = sd_bus_process(bus, nullptr)) > 0) { }
        if (r < 0)
            break; // the bus went away; the controls are simply gone
        if (changed.exchange(false)) {
            std::optional<std::int64_t> seekedTo;
            bool progressMoved = false;
            {
                std::lock_guard lock(mutex);
                seekedTo = std::exchange(seeked, std::nullopt);
                progressMoved = std::exchange(progressChanged, false);
            }
            // These are emitted on every change, whether or not their values differ.
            sd_bus_emit_properties_changed(bus, kObjectPath, kPlayerInterface, "PlaybackStatus", "Metadata", "CanGoNext",
                "CanGoPrevious", "CanPlay", "CanPause", nullptr);
            if (progressMoved)
                sd_bus_emit_properties_changed(bus, kObjectPath, kPlayerInterface, "Rate", "Volume", "CanSeek", nullptr);
            if (seekedTo)
                sd_bus_emit_signal(bus, kObjectPath, kPlayerInterface, "Seeked", "x", *seekedTo);
            // Flushed at once, so clients see the changes without waiting for other traffic.
            sd_bus_flush(bus);
        }
        pollfd fds[2] = { { sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0 }, { wakeUp.get(), POLLIN, 0 } };
        // A signal that interrupts poll just starts the loop again.
        if (::poll(fds, 2, pollTimeout(bus)) < 0 && errno != EINTR)
            break;
        // Reading resets the eventfd counter, so the next poll waits again.
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeUp.get(), &count, sizeof count);
        }
    }
}

Result<std::unique_ptr<MprisService>> MprisService::start(Handler handler, const std::string& address, BusName busName)
{
    auto state = std::make_shared<State>();
    state->handler = std::move(handler);
    int r = 0;
    // An empty address opens the user's session bus; any other address is connected to as a bus
    // client.
    if (address.empty()) {
        r = sd_bus_open_user(&state->bus);
    } else {
        r = sd_bus_new(&state->bus);
        if (r >= 0)
            r = sd_bus_set_address(state->bus, address.c_str());
        if (r >= 0)
            r = sd_bus_set_bus_client(state->bus, 1);
        if (r >= 0)
            r = sd_bus_start(state->bus);
    }
    if (r < 0)
        return busError("no session bus", r);
    // Both vtables get the raw State as userdata, and the slots keep them registered until State
    // is destroyed.
    r = sd_bus_add_object_vtable(state->bus, &state->rootSlot, kObjectPath, kRootInterface, kRootVtable, state.get());
    if (r >= 0)
        r = sd_bus_add_object_vtable(state->bus, &state->playerSlot, kObjectPath, kPlayerInterface, kPlayerVtable, state.get());
    if (r < 0)
        return busError("cannot serve the media player object", r);
    state->busName = busName == BusName::PerProcess ? perProcessBusName() : std::string(kBusName);
    r = sd_bus_request_name(state->bus, state->busName.c_str(), 0);
    // If another process holds the application name, a name carrying this process id is taken
    // instead. A per-process request has no fallback.
    if (r == -EEXIST && busName == BusName::Application) {
        state->busName = perProcessBusName();
        r = sd_bus_request_name(state->bus, state->busName.c_str(), 0);
    }
    if (r < 0)
        return busError("cannot take the name " + state->busName, r);
    // Non-blocking, so wake() does not wait, and close-on-exec keeps the descriptor out of child
    // processes.
    state->wakeUp = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->wakeUp.isValid())
        return busError("eventfd", -errno);
    return std::unique_ptr<MprisService>(new MprisService(std::move(state)));
}

MprisService::MprisService(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
    auto& center = media::NowPlayingInfoCenter::defaultCenter();
    // The listener copies info and state under the mutex, then takes a new player snapshot. It
    // holds only a weak State.
    const auto update = [weak = std::weak_ptr<State>(m_state)] {
        const auto state = weak.lock();
        if (!state)
            return;
        {
            std::lock_guard lock(state->mutex);
            const auto& center = media::NowPlayingInfoCenter::defaultCenter();
            state->info = center.nowPlayingInfo();
            state->playbackState = center.playbackState();
        }
        state->refreshProgress(false);
    };
    // self must be set before update(), because refreshProgress() hands it to the PlayerWatcher.
    m_state->self = m_state;
    update();
    // The first snapshot is not announced, since clients have seen nothing yet.
    m_state->changed = false;
    m_state->progressChanged = false;
    m_state->listener = center.addListener(update);
    // The thread gets the raw State, and the destructor joins it while m_state still holds that
    // State.
    m_state->thread = std::thread([state = m_state.get()] { state->serve(); });
}

MprisService::~MprisService()
{
    // The listener and watcher are removed first, so no new changes arrive. Then the thread is
    // told to stop and woken from its poll.
    media::NowPlayingInfoCenter::defaultCenter().removeListener(m_state->listener);
    if (const auto player = m_state->watched.lock(); player && m_state->watcher)
        player->removeObserver(m_state->watcher.get());
    m_state->stopping = true;
    m_state->wake();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

std::string MprisService::perProcessBusName()
{
    // Appended piece by piece: GCC 12 reports a false overflow in operator+ here.
    std::string name = kBusName;
    // The process id is added to the name, so each process takes a distinct name.
    name += ".instance";
    name += std::to_string(::getpid());
    return name;
}

const std::string& MprisService::busName() const
{
    return m_state->busName;
}

} // namespace platform::mpris
