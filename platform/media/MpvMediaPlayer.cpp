/*
 * Drives a libmpv core behind MediaPlayer. Commands from the main thread go to MpvCore, and mpv's
 * events arrive on the event thread, where picture-size properties are applied to the renderer at
 * once before each event is posted to the main loop and handled there. Impl keeps the main-thread
 * model of the item: status, time, duration, load state and rate. It accepts file events only for
 * the playlist entry of the newest load, which mpv names in its load reply, so events arriving
 * before that reply are held and replayed. Rates from 0 up to 4 use mpv's speed; other rates pause
 * mpv and step by seeks on a repeating main-loop timer. The renderer is shared between threads
 * under rendererMutex, and players must come from create() so the weak self used by posted
 * closures is set.
 */
#include "platform/media/MpvMediaPlayer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MpvCore.h"
#include "platform/media/MpvFrameRenderer.h"
#include "platform/media/SoundLibraryMessages.h"

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::media {

namespace {

// Rates at or above this (and every backward rate) scan by stepped seeks.
constexpr float kFirstScanningRate = 4.0f;
// A scan step moves by the rate times this interval. At rate 8 each 250 ms tick seeks 2 s ahead;
// at rate -4 it seeks 1 s back.
constexpr auto kScanInterval = std::chrono::milliseconds(250);

// Wraps an mpv error code in this player's error domain, using mpv's own text for that code.
Error mpvError(int code)
{
    return Error(MpvMediaPlayer::kErrorDomain, code, mpv_error_string(code));
}

} // namespace

class MpvMediaPlayer::Impl {
public:
    // Audio, video and untimed settings go to the core, while wantsVideo decides later in
    // coreCreated() whether a frame renderer is made.
    explicit Impl(MpvPlayerOptions options)
        : core({ options.audioOutput, options.video, options.untimed })
        , wantsVideo(options.video)
    {
    }

    // Runs on the event thread once mpv is up, before any item loads.
    void coreCreated(mpv_handle* handle)
    {
        // Without video no renderer is made, so currentRenderer() stays null and currentFrame()
        // returns nullptr.
        if (!wantsVideo)
            return;
        // The callback captures this and is called from the render thread, so the destructor stops
        // the renderer before Impl is destroyed.
        auto created = std::make_shared<MpvFrameRenderer>(handle, [this] { frameRendered(); });
        // A renderer that failed to set up is dropped, and renderer stays null just as it does
        // without video.
        if (!created->isValid())
            return;
        const std::lock_guard lock(rendererMutex);
        // The size set by setVideoOutputSize() before the renderer existed is applied under the
        // same lock, so a size set in the meantime is not lost.
        created->setOutputSize(outputWidth, outputHeight);
        renderer = std::move(created);
    }

    // Returns a shared reference, so a caller on any thread keeps the renderer alive after the
    // lock is released.
    std::shared_ptr<MpvFrameRenderer> currentRenderer() const
    {
        const std::lock_guard lock(rendererMutex);
        return renderer;
    }

    // Runs on the event thread.
    void eventArrived(const MpvEvent& event)
    {
        // Picture sizes are stored in atomics on this thread, so videoWidth() and videoHeight()
        // can read them from any thread without waiting for the main loop. An unavailable property
        // reads as 0.
        if (event.kind == MpvEvent::Kind::Property && (event.name == "dwidth" || event.name == "dheight")) {
            if (event.name == "dwidth")
                videoWidth = event.available ? static_cast<int>(event.number) : 0;
            else
                videoHeight = event.available ? static_cast<int>(event.number) : 0;
            if (const auto frames = currentRenderer())
                frames->setVideoSize(videoWidth, videoHeight);
        }
        // Every event, including the size ones, is handled again on the main loop. The weak self
        // makes a post that outlives the player do nothing.
        RunLoop::performOnMain([weak = self, event] {
            if (const auto player = weak.lock())
                player->m_impl->handle(*player, event);
        });
    }

    // Runs on the render thread: at most one new-frame report waits on the main loop.
    void frameRendered()
    {
        // exchange returns the old flag, so a frame rendered while a post is still waiting returns
        // here and frames coalesce into one notifyNewFrame().
        if (framePosted.exchange(true))
            return;
        RunLoop::performOnMain([weak = self] {
            if (const auto player = weak.lock()) {
                // The flag is cleared before notifying, so a frame rendered during the
                // notification posts again.
                player->m_impl->framePosted = false;
                player->notifyNewFrame();
            }
        });
    }

    // Main-thread dispatcher: item events are checked against currentEntry, and property events go
    // to property().
    void handle(MpvMediaPlayer& player, const MpvEvent& event)
    {
        switch (event.kind) {
        case MpvEvent::Kind::StartFile:
            return;
        case MpvEvent::Kind::CoreFailed:
            // Once this is set, each later replaceCurrentItem() with a URL fails through
            // failLater() instead of loading.
            coreFailed = true;
            // Without an item nothing is reported now; the failure reaches the next item that has
            // a URL.
            if (url)
                fail(player, Error(kErrorDomain, MPV_ERROR_UNINITIALIZED, "The media player could not be started"));
            return;
        case MpvEvent::Kind::LoadReply:
            // The reply to a load that has since been replaced carries an older tag and is
            // ignored.
            if (event.tag != loadTag)
                return;
            // The entry is set before the held events are replayed, so they pass the entry check
            // in handle() instead of being held again.
            currentEntry = event.entryId;
            // Events of this entry that came before the reply.
            for (const auto& early : std::exchange(earlyEvents, {}))
                if (early.entryId == currentEntry)
                    handle(player, early);
            // A negative entry id means mpv did not accept the load.
            if (currentEntry < 0)
                fail(player, mpvError(MPV_ERROR_LOADING_FAILED));
            return;
        case MpvEvent::Kind::FileLoaded:
            // After replaceCurrentItem(nullopt) no item is tracked, so file events are ignored.
            if (!url)
                return;
            // Only the entry of the newest load counts; a replaced item's events are stale.
            if (currentEntry < 0) {
                // Held until LoadReply names the entry, then replayed in the order they arrived.
                earlyEvents.push_back(event);
                return;
            }
            if (event.entryId != currentEntry)
                return;
            loaded = true;
            // Only a positive duration is taken here; the duration property can still supply one
            // later.
            if (event.available && event.number > 0)
                duration = event.number;
            // A seek requested before loading is sent now. lastSeek and seekTarget make
            // currentTime() keep reporting it until playback restarts.
            if (pendingSeek) {
                lastSeek = *pendingSeek;
                seekTarget = *pendingSeek;
                core.command({ "seek", std::to_string(*pendingSeek).c_str(), "absolute" });
                pendingSeek.reset();
            }
            // Status is set first, so computeLoadState() sees ReadyToPlay and reports Playable.
            setStatus(player, PlayerStatus::ReadyToPlay);
            updateLoadState(player);
            return;
        case MpvEvent::Kind::PlaybackRestart:
            // mpv has restarted after a load or seek, so the reported time is real again and
            // currentTime() stops returning the target.
            seekTarget.reset();
            updateLoadState(player);
            return;
        case MpvEvent::Kind::EndFile:
            if (!url)
                return;
            if (currentEntry < 0) {
                earlyEvents.push_back(event);
                return;
            }
            if (event.entryId != currentEntry)
                return;
            // Other end reasons finish nothing. EOF is skipped when eof-reached has already ended
            // the item.
            if (event.reason == MPV_END_FILE_REASON_ERROR)
                fail(player, mpvError(event.error));
            else if (event.reason == MPV_END_FILE_REASON_EOF && !atEnd)
                reachedEnd(player);
            return;
        case MpvEvent::Kind::Property:
            property(player, event);
            return;
        }
    }

    void property(MpvMediaPlayer& player, const MpvEvent& event)
    {
        // A numeric property counts as on when it is present and nonzero; the flag properties
        // below use this.
        const bool flag = event.available && event.number != 0;
        if (event.name == "time-pos") {
            if (url)
                time = event.available ? std::max(0.0, event.number) : -1.0;
        } else if (event.name == "demuxer-cache-time") {
            if (url)
                buffered = event.available ? event.number : -1.0;
        } else if (event.name == "duration") {
            if (url)
                duration = event.available ? event.number : -1.0;
        } else if (event.name == "current-ao") {
            // The output list ends with the silent one: chosen, no device answered.
            if (event.available && event.text == "null")
                SoundLibraryMessages::noSoundOutput();
        } else if (event.name == "paused-for-cache") {
            pausedForCache = flag;
            updateLoadState(player);
        } else if (event.name == "eof-reached" && loaded) {
            if (flag && !atEnd && loaded && url)
                reachedEnd(player);
            else if (!flag)
                atEnd = false;
        }
    }

    void reachedEnd(MpvMediaPlayer& player)
    {
        // Set first, so a later EOF event or eof-reached for the same item does not finish it
        // twice.
        atEnd = true;
        stopScanning();
        // Scanning counts as playing too, because its rate is nonzero.
        const bool wasPlaying = rate != 0.0f;
        rate = 0.0f;
        core.setFlag("pause", true);
        std::optional<Error> failure;
        // A cut connection or a truncated file ends like a file; it shows as an end well
        // before the duration the container announced. The last seek counts as a place
        // reached: its time may come after the end.
        const double reached = std::max(time, lastSeek);
        // The margin is the larger of 1 s and 5% of the duration. A 600 s item that ends at 560 s
        // is below 600-30=570 and fails as kEndedEarly; one that ends at 580 s finishes normally.
        if (duration > 0 && reached >= 0 && reached < duration - std::max(1.0, duration * 0.05))
            failure = Error(kErrorDomain, kEndedEarly, "The media ended before its end");
        // Only an early end sets lastError; a normal end leaves error() as it was.
        if (failure)
            lastError = failure;
        if (wasPlaying)
            player.notifyRate(0.0f);
        // Observers get the end of the item together with the failure, or nullopt when it played
        // through.
        player.notifyItemDidFinish(failure);
    }

    void fail(MpvMediaPlayer& player, const Error& failure)
    {
        lastError = failure;
        stopScanning();
        // The rate is reset before any notification, so observers reading rate() already see 0.
        const bool wasPlaying = rate != 0.0f;
        rate = 0.0f;
        core.setFlag("pause", true);
        setStatus(player, PlayerStatus::Failed);
        if (wasPlaying)
            player.notifyRate(0.0f);
        player.notifyItemDidFinish(failure);
    }

    // A failure found inside a call reaches the observers from the main loop, like every
    // other report, unless another item has been chosen meanwhile.
    void failLater(const Error& failure)
    {
        // The tag is captured now. replaceCurrentItem() increments loadTag, so a post for a
        // replaced item finds a different tag and does nothing.
        RunLoop::main().post([weak = self, failure, tag = loadTag] {
            const auto player = weak.lock();
            if (player && player->m_impl->loadTag == tag)
                player->m_impl->fail(*player, failure);
        });
    }

    void setStatus(MpvMediaPlayer& player, PlayerStatus newStatus)
    {
        // Observers hear only of actual changes, so repeated ReadyToPlay or Unknown reports stay
        // silent.
        if (status == newStatus)
            return;
        status = newStatus;
        player.notifyStatus(newStatus);
    }

    unsigned computeLoadState() const
    {
        // Before the item has loaded, or once it has failed, the state is unknown.
        if (!loaded || status != PlayerStatus::ReadyToPlay)
            return LoadStateUnknown;
        // Waiting for data is mpv pausing for its cache. (Its core also idles for a moment
        // at every start, seek and end, which is not a stall.)
        const bool stalled = pausedForCache;
        // The result is either Playable|Stalled or Playable|PlaythroughOK.
        return LoadStatePlayable | (stalled ? LoadStateStalled : LoadStatePlaythroughOK);
    }

    void updateLoadState(MpvMediaPlayer& player)
    {
        const unsigned state = computeLoadState();
        // Observers are told only when the combined bits differ.
        if (state == loadState)
            return;
        loadState = state;
        player.notifyLoadState(state);
    }

    void stopScanning() { scanTimer.invalidate(); }

    // Each tick seeks from the previous target rather than the reported time, so steps accumulate
    // while earlier seeks are still in progress.
    void scanStep(MpvMediaPlayer& player)
    {
        if (!loaded)
            return;
        // With no seek outstanding, the step starts from the reported time, or from 0 while the
        // time is unknown (-1).
        const double from = seekTarget.value_or(time < 0 ? 0.0 : time);
        double target = from + rate * std::chrono::duration<double>(kScanInterval).count();
        // For example, rate -8 at 1.5 s gives 1.5-2=-0.5, so the scan seeks to 0 and the rate
        // drops to 0.
        if (target <= 0.0) {
            // Scanning backwards stops at the beginning.
            core.command({ "seek", "0", "absolute+exact" });
            seekTarget = 0.0;
            stopScanning();
            rate = 0.0f;
            player.notifyRate(0.0f);
            return;
        }
        // Forward scans stay at the duration; the timer keeps seeking there until an end event or
        // setRate() stops it.
        if (duration > 0 && target >= duration)
            target = duration;
        seekTarget = target;
        lastSeek = target;
        // "exact" makes each step land on the computed time.
        core.command({ "seek", std::to_string(target).c_str(), "absolute+exact" });
    }

    MpvCore core;
    const bool wantsVideo;
    mutable std::mutex rendererMutex;
    std::shared_ptr<MpvFrameRenderer> renderer; // made on the event thread; rendererMutex
    int outputWidth { 0 }, outputHeight { 0 }; // rendererMutex
    // Set by create(). Posted closures lock it, so they never run on a destroyed player.
    std::weak_ptr<MpvMediaPlayer> self;
    // True while a new-frame post is waiting on the main loop.
    std::atomic<bool> framePosted { false };
    // Written on the event thread and read from others, hence atomic.
    std::atomic<int> videoWidth { 0 }, videoHeight { 0 };

    // Main thread only from here on.
    std::optional<std::string> url;
    PlayerStatus status { PlayerStatus::Unknown };
    std::optional<Error> lastError;
    unsigned loadState { LoadStateUnknown };
    float rate { 0.0f };
    float volume { 1.0f };
    // -1 means unknown, for time, duration and buffered alike.
    double time { -1.0 };
    double duration { -1.0 };
    double buffered { -1.0 };
    // The target of the newest seek, held until mpv reports PlaybackRestart; currentTime() returns
    // it meanwhile.
    std::optional<double> seekTarget;
    double lastSeek { -1.0 }; // of the current item, kept after the seek is done
    // A seek requested before FileLoaded, sent when the file loads.
    std::optional<double> pendingSeek;
    long long currentEntry { -1 }; // the playlist entry of the newest load, once mpv says
    // Increased by every replaceCurrentItem(). It matches a LoadReply to its load and cancels
    // stale failLater() posts.
    std::uint64_t loadTag { 0 };
    std::vector<MpvEvent> earlyEvents; // of entries mpv had not named yet
    bool loaded { false };
    bool atEnd { false };
    bool pausedForCache { false };
    bool coreFailed { false };
    Timer scanTimer;
};

// The constructor is private, so every player is owned by a shared_ptr, which Impl::self needs.
std::shared_ptr<MpvMediaPlayer> MpvMediaPlayer::create(MpvPlayerOptions options)
{
    std::shared_ptr<MpvMediaPlayer> player(new MpvMediaPlayer(options));
    // self is set before the core starts, so the very first event can already find the player.
    player->m_impl->self = player;
    // The player starts paused; nothing plays until setRate() gives a rate.
    player->m_impl->core.setFlag("pause", true);
    auto* impl = player->m_impl.get();
    // The callbacks hold the raw Impl, and the destructor stops events first so they do not run on
    // a destroyed Impl.
    impl->core.start([impl](const MpvEvent& event) { impl->eventArrived(event); }, [impl](mpv_handle* handle) { impl->coreCreated(handle); });
    return player;
}

MpvMediaPlayer::MpvMediaPlayer(MpvPlayerOptions options)
    : m_impl(std::make_unique<Impl>(options))
{
}

MpvMediaPlayer::~MpvMediaPlayer()
{
    // No event may reach a half-destroyed player; then the renderer stops, and its context
    // is freed with the core, off the main thread.
    m_impl->core.stopEvents();
    // The value returned by the renderer's stop() is handed to the core to be freed along with it.
    if (const auto frames = m_impl->currentRenderer())
        m_impl->core.freeWithCore(frames->stop());
    m_impl->renderer.reset();
}

void MpvMediaPlayer::replaceCurrentItem(const std::optional<std::string>& url)
{
    auto& d = *m_impl;
    // Every per-item field is reset before the load, so events of the old item meet the fields of
    // the new one and are filtered out.
    d.stopScanning();
    d.url = url;
    d.lastError.reset();
    d.loaded = false;
    d.atEnd = false;
    d.time = -1.0;
    d.duration = -1.0;
    d.buffered = -1.0;
    d.seekTarget.reset();
    d.pendingSeek.reset();
    d.lastSeek = -1.0;
    // Until LoadReply names the new entry, file events are held in earlyEvents.
    d.currentEntry = -1;
    d.earlyEvents.clear();
    if (d.coreFailed) {
        // The tag still advances, so pending failLater() posts of the previous item lapse.
        ++d.loadTag;
        if (url)
            d.failLater(Error(kErrorDomain, MPV_ERROR_UNINITIALIZED, "The media player could not be started"));
        return;
    }
    if (url) {
        // Only a normal playing rate starts the new item unpaused. A scan rate loads it paused,
        // and setRate() below restarts the timer.
        const bool playing = d.rate > 0.0f && d.rate < kFirstScanningRate;
        d.core.setFlag("pause", !playing);
        // The new tag goes with the load; a LoadReply carrying any other tag is ignored.
        d.core.load(*url, ++d.loadTag);
    } else {
        ++d.loadTag;
        // Stops mpv without a new load, and the increased tag makes any reply to an earlier load
        // stale.
        d.core.command({ "stop" });
    }
    d.setStatus(*this, PlayerStatus::Unknown);
    d.updateLoadState(*this);
    // stopScanning() above ended the timer. setRate() restarts it for the new item, and it does
    // not notify because the rate is unchanged.
    if (d.rate >= kFirstScanningRate || d.rate < 0.0f)
        setRate(d.rate);
}

std::optional<std::string> MpvMediaPlayer::currentItemUrl() const { return m_impl->url; }
PlayerStatus MpvMediaPlayer::status() const { return m_impl->status; }
std::optional<Error> MpvMediaPlayer::error() const { return m_impl->lastError; }
unsigned MpvMediaPlayer::loadState() const { return m_impl->loadState; }
float MpvMediaPlayer::rate() const { return m_impl->rate; }

void MpvMediaPlayer::setRate(float newRate)
{
    auto& d = *m_impl;
    // NaN or infinity is ignored, and observers are not notified.
    if (!std::isfinite(newRate))
        return;
    // The check is made before storing, so observers hear only real changes, while the mpv
    // settings are reapplied every time.
    const bool changed = newRate != d.rate;
    d.rate = newRate;
    d.stopScanning();
    if (newRate == 0.0f) {
        d.core.setFlag("pause", true);
    } else if (newRate > 0.0f && newRate < kFirstScanningRate) {
        d.core.setDouble("speed", newRate);
        d.core.setFlag("pause", false);
    } else {
        d.core.setFlag("pause", true);
        // The timer is a member of Impl, so it goes away together with the player its callback
        // captures.
        d.scanTimer = Timer(RunLoop::main(), kScanInterval, Timer::Repeats::Yes, [this] { m_impl->scanStep(*this); });
    }
    if (changed)
        notifyRate(newRate);
}

// Reports where the player is heading: first a seek in progress, then a seek waiting for the load,
// then mpv's time (-1 when unknown).
double MpvMediaPlayer::currentTime() const
{
    if (m_impl->seekTarget)
        return *m_impl->seekTarget;
    if (m_impl->pendingSeek)
        return *m_impl->pendingSeek;
    return m_impl->time;
}

double MpvMediaPlayer::duration() const { return m_impl->duration; }

double MpvMediaPlayer::bufferedTime() const
{
    // A file read from disk has no cache ahead: all of it is there.
    const auto& d = *m_impl;
    if (d.buffered >= 0.0)
        return d.buffered;
    // Without a cache report, a file: URL reports the duration (itself -1 if unknown), and other
    // URLs report -1.
    return d.url && d.url->starts_with("file:") ? d.duration : -1.0;
}

void MpvMediaPlayer::seek(double seconds)
{
    auto& d = *m_impl;
    // Without an item nothing is sent, and observers hear of no seek.
    if (!d.url || !std::isfinite(seconds))
        return;
    // Negative times seek to the start.
    seconds = std::max(0.0, seconds);
    // Before FileLoaded the seek is stored, and the FileLoaded handler sends it. Observers hear of
    // it now.
    if (!d.loaded) {
        d.pendingSeek = seconds;
        notifySeek(seconds);
        return;
    }
    d.seekTarget = seconds;
    d.lastSeek = seconds;
    d.core.command({ "seek", std::to_string(seconds).c_str(), "absolute" });
    notifySeek(seconds);
}

float MpvMediaPlayer::volume() const { return m_impl->volume; }

void MpvMediaPlayer::setVolume(float volume)
{
    // Clamped to 0..1, which is scaled to mpv's 0..100 volume.
    m_impl->volume = std::clamp(volume, 0.0f, 1.0f);
    m_impl->core.setDouble("volume", m_impl->volume * 100.0);
}

std::shared_ptr<const VideoFrame> MpvMediaPlayer::currentFrame() const
{
    const auto frames = m_impl->currentRenderer();
    return frames ? frames->currentFrame() : nullptr;
}

// The size is stored even without a renderer, so coreCreated() can apply it later.
void MpvMediaPlayer::setVideoOutputSize(int width, int height)
{
    const std::lock_guard lock(m_impl->rendererMutex);
    m_impl->outputWidth = width;
    m_impl->outputHeight = height;
    if (m_impl->renderer)
        m_impl->renderer->setOutputSize(width, height);
}

void MpvMediaPlayer::setVideoEnabled(bool enabled)
{
    // "auto" lets mpv pick the video track, and "no" turns video off.
    m_impl->core.setString("vid", enabled ? "auto" : "no");
}

void MpvMediaPlayer::waitForDestroyedPlayers()
{
    MpvCore::waitForRetiredCores();
}

int MpvMediaPlayer::videoWidth() const { return m_impl->videoWidth; }
int MpvMediaPlayer::videoHeight() const { return m_impl->videoHeight; }

} // namespace platform::media
