/*
 * Keeps the observer list and delivers each notify call to every living observer through
 * forEachObserver. It also owns the repeating timer behind periodic position reports. Observers
 * and periodic observations hold the player only weakly, so neither keeps it alive.
 */
#include "platform/media/MediaPlayer.h"

#include <algorithm>

namespace platform::media {

PeriodicTimeObservation::PeriodicTimeObservation(std::weak_ptr<MediaPlayer> player, Clock::Duration interval,
    std::function<void(double)> report)
    : m_timer(RunLoop::main(), interval, Timer::Repeats::Yes, [player = std::move(player), report = std::move(report)] {
        // The timer keeps firing while the player is gone or paused, but it reports only while the
        // rate is nonzero.
        const auto alive = player.lock();
        if (alive && alive->rate() != 0.0f)
            report(alive->currentTime());
    })
{
}

void MediaPlayer::addObserver(std::weak_ptr<MediaPlayerObserver> observer)
{
    m_observers.push_back(std::move(observer));
}

void MediaPlayer::removeObserver(const MediaPlayerObserver* observer)
{
    // Removing one observer also prunes the dead ones.
    std::erase_if(m_observers, [observer](const auto& weak) {
        const auto alive = weak.lock();
        return !alive || alive.get() == observer;
    });
}

PeriodicTimeObservation MediaPlayer::addPeriodicTimeObserver(Clock::Duration interval, std::function<void(double)> report)
{
    // weak_from_this is empty unless the player is owned by a shared_ptr; in that case the reports
    // never fire.
    return PeriodicTimeObservation(weak_from_this(), interval, std::move(report));
}

template <typename Call> void MediaPlayer::forEachObserver(Call&& call)
{
    // A copy: an observer may add or remove observers while it is told.
    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (const auto observer = weak.lock())
            call(*observer);
    }
    // Pruning works on the member after the loop, so observers added during the calls are kept.
    std::erase_if(m_observers, [](const auto& weak) { return weak.expired(); });
}

void MediaPlayer::notifyStatus(PlayerStatus status)
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerStatusDidChange(*this, status); });
}

void MediaPlayer::notifyRate(float rate)
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerRateDidChange(*this, rate); });
}

void MediaPlayer::notifyLoadState(unsigned loadState)
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerLoadStateDidChange(*this, loadState); });
}

void MediaPlayer::notifyItemDidFinish(const std::optional<Error>& error)
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerItemDidFinish(*this, error); });
}

void MediaPlayer::notifySeek(double seconds)
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerDidSeek(*this, seconds); });
}

void MediaPlayer::notifyNewFrame()
{
    forEachObserver([&](MediaPlayerObserver& o) { o.playerHasNewFrame(*this); });
}

} // namespace platform::media
