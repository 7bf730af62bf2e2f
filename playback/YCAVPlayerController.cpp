/*
 * Drives one media player through a fixed queue of videos. An observer turns the player's status
 * into a delayed start (200 ms after it is ready) and its rate into the playing or paused state.
 * While playing, a periodic observer every 100 ms reports the position and detects the end, which
 * rewinds and then repeats the video, picks a shuffled entry, advances, wraps for repeat-all or
 * ends the playlist. Every delegate call goes through tell, whose result tells a caller whether
 * the delegate destroyed the controller, in which case the caller returns at once.
 */
#include "playback/YCAVPlayerController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayerObserver.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace kinora {

using namespace std::chrono_literals;
using platform::media::PlayerStatus;

namespace {

// A player that is ready waits this long before it starts.
constexpr auto kStartDelay = 200ms;
// Period of position reports and of the end check in periodicTimeDidPass.
constexpr auto kTimeReportInterval = 100ms;
// The last second of a video is not waited for.
constexpr double kFinishMargin = 1.0;
// prev restarts the video from this position on and goes back before it: 4.9 s goes to the
// previous entry, 5.0 s restarts.
constexpr double kRestartThreshold = 5.0;

} // namespace

// A rate of zero means paused and any other rate, negative included, means playing. The owner
// removes this observer in its destructor.
class YCAVPlayerController::PlayerObserver final : public platform::media::MediaPlayerObserver {
public:
    explicit PlayerObserver(YCAVPlayerController& owner)
        : m_owner(owner)
    {
    }
    void playerStatusDidChange(platform::media::MediaPlayer&, PlayerStatus status) override { m_owner.playerStatusDidChange(status); }
    void playerRateDidChange(platform::media::MediaPlayer&, float rate) override
    {
        m_owner.setPlaybackState(rate == 0.0f ? StatePaused : StatePlaying);
    }

private:
    YCAVPlayerController& m_owner;
};

// Returns null for an empty queue or a missing player.
std::unique_ptr<YCAVPlayerController> YCAVPlayerController::make(std::vector<YCAVPlayerVideo> videos, int startIndex,
    std::shared_ptr<platform::media::MediaPlayer> player)
{
    if (videos.empty() || !player)
        return nullptr;
    return std::make_unique<YCAVPlayerController>(std::move(videos), startIndex, std::move(player));
}

// The engine is seeded once and held by shared_ptr, so copies of the function share one sequence.
YCAVPlayerController::YCAVPlayerController(std::vector<YCAVPlayerVideo> videos, int startIndex,
    std::shared_ptr<platform::media::MediaPlayer> player)
    : m_player(std::move(player))
    , m_view(std::make_shared<YCAVPlayerView>())
    , m_videos(std::move(videos))
    , m_random([engine = std::make_shared<std::mt19937>(std::random_device {}())] { return unsigned((*engine)()); })
{
    m_view->setPlayer(m_player);
    // An index out of range falls back to the first entry, e.g. 5 with three videos gives 0.
    if (startIndex < 0 || startIndex >= int(m_videos.size()))
        startIndex = 0;
    if (!m_videos.empty())
        selectVideoAtIndex(startIndex);
    // Observing starts with the current values, as key-value observation delivers them.
    m_observer = std::make_shared<PlayerObserver>(*this);
    m_player->addObserver(m_observer);
    // No delegate can be set yet, so these reports reach nobody; a player that is already ready
    // gets its start timer here.
    playerStatusDidChange(m_player->status());
    setPlaybackState(m_player->rate() == 0.0f ? StatePaused : StatePlaying);
}

// Without this the player would keep calling into a destroyed controller.
YCAVPlayerController::~YCAVPlayerController()
{
    m_player->removeObserver(m_observer.get());
}

// Returns true without a delegate. The weak copy is taken before the call; if the delegate
// destroys the controller, m_alive dies with it, the copy expires and false tells the caller not
// to touch any member.
template <typename Report> bool YCAVPlayerController::tell(Report&& report)
{
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return true;
    const std::weak_ptr<bool> alive = m_alive;
    report(*delegate);
    return !alive.expired();
}

// Assigning the timer replaces a pending start; Unknown stops position reports, and other statuses
// change nothing.
void YCAVPlayerController::playerStatusDidChange(PlayerStatus status)
{
    if (status == PlayerStatus::ReadyToPlay)
        m_startTimer = platform::Timer(platform::RunLoop::main(), kStartDelay, platform::Timer::Repeats::No, [this] { play(); });
    else if (status == PlayerStatus::Unknown)
        m_timeObserver.cancel();
}

// Repeated states are ignored, so the delegate hears only changes.
void YCAVPlayerController::setPlaybackState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    tell([&](auto& d) { d.playerControllerDidChangePlaybackState(*this, state); });
}

// The time observer is added only when none is active, so repeated play calls do not stack
// reports.
void YCAVPlayerController::play()
{
    m_player->setRate(1.0f);
    if (!m_timeObserver.isActive())
        m_timeObserver = m_player->addPeriodicTimeObserver(kTimeReportInterval, [this](double) { periodicTimeDidPass(); });
    tell([&](auto& d) { d.playerControllerDidChangeCurrentTime(*this, currentTime()); });
}

// Cancelling the observer also stops end detection while paused.
void YCAVPlayerController::pause()
{
    m_player->setRate(0.0f);
    m_timeObserver.cancel();
}

// Besides pausing, drops a pending start so an empty player is never told to play.
void YCAVPlayerController::stop()
{
    pause();
    m_startTimer.invalidate();
    m_player->replaceCurrentItem(std::nullopt);
}

// Out-of-range indexes are ignored. The new item is loaded paused; it starts once the player
// reports ReadyToPlay and the start timer fires.
void YCAVPlayerController::selectVideoAtIndex(int index)
{
    if (index < 0 || index >= int(m_videos.size()))
        return;
    m_currIndex = index;
    m_player->pause();
    m_startTimer.invalidate();
    m_player->replaceCurrentItem(currVideo().contentURL);
    tell([&](auto& d) { d.playerControllerDidStartPlayingVideo(*this, currVideo()); });
}

// play runs only if the delegate's report from selectVideoAtIndex left the controller alive.
void YCAVPlayerController::playVideoAtIndex(int index)
{
    const std::weak_ptr<bool> alive = m_alive;
    selectVideoAtIndex(index);
    if (!alive.expired())
        play();
}

// The end is reached when the position passes duration minus one second while playing, e.g. at
// 119.1 s of a 120 s video.
void YCAVPlayerController::periodicTimeDidPass()
{
    const double position = currentTime();
    if (!tell([&](auto& d) { d.playerControllerDidChangeCurrentTime(*this, position); }))
        return;
    if (!(position > duration() - kFinishMargin && m_state == StatePlaying))
        return;
    // The video is copied: the delegate may act on the queue while it is told.
    const YCAVPlayerVideo finished = currVideo();
    if (!tell([&](auto& d) { d.playerControllerDidFinishPlayingVideo(*this, finished); }))
        return;
    pause();
    m_player->seek(0.0);
    handleFinishOfVideo();
}

// Repeat-one rewinds and plays the same entry again when the state is not already playing.
void YCAVPlayerController::handleFinishOfVideo()
{
    if (m_repeatMode == 2) {
        m_player->seek(0.0);
        if (m_state != StatePlaying)
            play();
        return;
    }
    next();
}

// Shuffle takes precedence over repeat-all; a one-entry queue under shuffle does nothing. At the
// last entry, repeat-all wraps: (count - 1 + 1) % count is 0. Otherwise playback pauses and the
// playlist end is reported.
void YCAVPlayerController::next()
{
    const int count = int(m_videos.size());
    if (m_shuffleMode != 0) {
        const int picked = nextToShuffle();
        if (picked >= 0)
            playVideoAtIndex(picked);
        return;
    }
    if (m_currIndex < count - 1) {
        playVideoAtIndex(m_currIndex + 1);
        return;
    }
    if (m_repeatMode == 1) {
        playVideoAtIndex((m_currIndex + 1) % count);
        return;
    }
    pause();
    tell([&](auto& d) { d.playerControllerDidFinishPlayingPlaylist(*this, m_videos); });
}

// Wrapping back relies on adding count: index 0 of 3 with repeat-all gives (0 + 3 - 1) % 3 = 2. At
// index 0 without repeat-all, early in a video, nothing happens.
void YCAVPlayerController::prev()
{
    const int count = int(m_videos.size());
    if (currentTime() >= kRestartThreshold) {
        m_player->seek(0.0);
        if (m_state != StatePlaying)
            play();
    } else if (m_currIndex > 0 || m_repeatMode == 1) {
        playVideoAtIndex((m_currIndex + count - 1) % count);
    }
}

// The pool is refilled only when empty, with every index except the current one, and each pick is
// removed, so each entry plays once per cycle. With four videos and current 1, the pool is {0, 2,
// 3}; a draw of 7 gives position 7 % 3 = 1, picks 2 and leaves {0, 3}.
int YCAVPlayerController::nextToShuffle()
{
    if (!m_shuffleList)
        m_shuffleList.emplace();
    auto& pool = *m_shuffleList;
    if (pool.empty()) {
        for (int i = 0; i < int(m_videos.size()); ++i) {
            if (i != m_currIndex)
                pool.push_back(i);
        }
    }
    // A queue of one leaves the refilled pool empty: nothing to pick.
    if (pool.empty())
        return -1;
    const auto position = std::size_t(m_random() % pool.size());
    const int picked = pool[position];
    pool.erase(pool.begin() + std::ptrdiff_t(position));
    return picked;
}

double YCAVPlayerController::currentTime() const
{
    return m_player->currentTime();
}

void YCAVPlayerController::setCurrentTime(double seconds)
{
    m_player->seek(seconds);
}

float YCAVPlayerController::currentRate() const
{
    return m_player->rate();
}

void YCAVPlayerController::setCurrentRate(float rate)
{
    m_player->setRate(rate);
}

double YCAVPlayerController::duration() const
{
    return m_player->duration();
}

// Any value is stored and reported, even one equal to the current mode.
void YCAVPlayerController::setRepeatMode(int mode)
{
    m_repeatMode = mode;
    tell([&](auto& d) { d.playerControllerDidChangeRepeatMode(*this, mode); });
}

// Cycles 0, 1, 2, 0. With one or no video, 1 is reported and then replaced by 2, so the delegate
// hears both.
void YCAVPlayerController::incrementRepeatMode()
{
    const int mode = (m_repeatMode + 1) % 3;
    const std::weak_ptr<bool> alive = m_alive;
    setRepeatMode(mode);
    // One entry has no queue to repeat: off goes straight to repeat-one.
    if (!alive.expired() && m_videos.size() <= 1 && mode == 1)
        setRepeatMode(2);
}

void YCAVPlayerController::setShuffleMode(int mode)
{
    m_shuffleMode = mode;
    tell([&](auto& d) { d.playerControllerDidChangeShuffleMode(*this, mode); });
}

// Any nonzero mode goes to 0, and 0 goes to 1.
void YCAVPlayerController::incrementShuffleMode()
{
    setShuffleMode(m_shuffleMode == 0 ? 1 : 0);
}

// 0 fits and 1 fills; other values are stored but leave the view as it is.
void YCAVPlayerController::setScalingMode(int mode)
{
    m_scalingMode = mode;
    if (mode == 0)
        m_view->setVideoFillMode(platform::media::VideoGravity::AspectFit);
    else if (mode == 1)
        m_view->setVideoFillMode(platform::media::VideoGravity::AspectFill);
}

// Only modes 0 and 1 flip; any other mode stays.
void YCAVPlayerController::toggleScalingMode()
{
    if (m_scalingMode == 0 || m_scalingMode == 1)
        setScalingMode(1 - m_scalingMode);
}

} // namespace kinora
