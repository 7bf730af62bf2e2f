/*
 * Wraps a platform media player as a movie player that reports through the default notification
 * center, with itself as the object. make() builds the controller and then calls observe(), which
 * needs weak_from_this and so cannot run in the constructor. The nested Observer and the two
 * application subscriptions hold the controller weakly and forward events into statusChanged,
 * setPlaybackState and post. prepareToPlay loads the URL only once until stop() clears the
 * prepared flag. The time of the last pause drives didEnterBackground, which resumes playback when
 * that pause came less than a second before going to the background.
 */
#include "playback/YCMoviePlayerController.h"

#include "core/YCSettings.h"
#include "platform/foundation/RunLoop.h"
#include "playback/YCPlaybackNotifications.h"

namespace kinora {

using platform::media::PlayerStatus;

class YCMoviePlayerController::Observer final : public platform::media::MediaPlayerObserver {
public:
    explicit Observer(std::weak_ptr<YCMoviePlayerController> owner) : m_owner(std::move(owner)) {}

    void playerStatusDidChange(platform::media::MediaPlayer&, PlayerStatus status) override
    {
        if (auto owner = m_owner.lock())
            owner->statusChanged(status);
    }
    void playerRateDidChange(platform::media::MediaPlayer&, float rate) override
    {
        // Rate changes after stop() are ignored, so the pause that stop() issues does not turn the
        // Stopped state into Paused.
        if (auto owner = m_owner.lock(); owner && !owner->m_stopped)
            owner->setPlaybackState(rate != 0.0f ? Playing : Paused);
    }
    void playerLoadStateDidChange(platform::media::MediaPlayer&, unsigned) override
    {
        if (auto owner = m_owner.lock())
            owner->post(kMoviePlayerLoadStateDidChangeNotification);
    }
    void playerItemDidFinish(platform::media::MediaPlayer&, const std::optional<platform::Error>& error) override
    {
        auto owner = m_owner.lock();
        if (!owner)
            return;
        platform::Dictionary info;
        // The finish notification carries "error" only on failure; with an empty dictionary the
        // receiver treats the item as played to its end.
        if (error)
            info["error"] = error->localizedDescription();
        owner->post(kMoviePlayerPlaybackDidFinishNotification, std::move(info));
    }

private:
    std::weak_ptr<YCMoviePlayerController> m_owner;
};

std::shared_ptr<YCMoviePlayerController> YCMoviePlayerController::make(std::string url, std::shared_ptr<platform::media::MediaPlayer> player)
{
    if (!player)
        return nullptr;
    std::shared_ptr<YCMoviePlayerController> controller(new YCMoviePlayerController(std::move(url), std::move(player)));
    controller->observe();
    return controller;
}

YCMoviePlayerController::YCMoviePlayerController(std::string url, std::shared_ptr<platform::media::MediaPlayer> player)
    : m_url(std::move(url))
    , m_player(std::move(player))
{
}

YCMoviePlayerController::~YCMoviePlayerController()
{
    m_tokens.clear();
    if (m_observer)
        m_player->removeObserver(m_observer.get());
}

void YCMoviePlayerController::observe()
{
    m_observer = std::make_shared<Observer>(weak_from_this());
    m_player->addObserver(m_observer);
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<YCMoviePlayerController> weak = weak_from_this();
    m_tokens.push_back(center.addObserver(kApplicationWillResignActiveNotification, [weak](const platform::Notification&) {
        if (auto me = weak.lock())
            me->setFullscreen(false, false);
    }));
    m_tokens.push_back(center.addObserver(kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
        if (auto me = weak.lock())
            me->didEnterBackground();
    }));
}

void YCMoviePlayerController::didEnterBackground()
{
    // Resumes only when background video is allowed and a pause was recorded: a pause at 10.0 s
    // followed by backgrounding at 10.4 s is under one second and calls play(), while
    // backgrounding at 11.5 s leaves it paused.
    if (!YCSettings::allowBackgroundVideo() || !m_pauseTime)
        return;
    if (platform::RunLoop::main().now() - *m_pauseTime < std::chrono::seconds(1))
        play();
}

void YCMoviePlayerController::prepareToPlay()
{
    // Posted on every call, even when already prepared, so other players stop each time.
    platform::NotificationCenter::defaultCenter().post(kYCPlaybackWillPlayNotification, this);
    if (m_prepared)
        return;
    m_prepared = true;
    m_stopped = false;
    m_openedMedia = false;
    m_player->replaceCurrentItem(m_url);
}

void YCMoviePlayerController::play()
{
    if (!m_prepared)
        prepareToPlay();
    m_stopped = false;
    m_player->play();
}

void YCMoviePlayerController::pause() { m_player->pause(); }

void YCMoviePlayerController::stop()
{
    m_stopped = true;
    m_player->pause();
    m_player->replaceCurrentItem(std::nullopt);
    m_prepared = false;
    m_openedMedia = false;
    setPlaybackState(Stopped);
}

void YCMoviePlayerController::statusChanged(PlayerStatus status)
{
    // Media counts as opened only while prepared, so a ready status arriving after stop() leaves
    // the flag cleared.
    if (status == PlayerStatus::ReadyToPlay && m_prepared)
        m_openedMedia = true;
    // The initial time is applied once and then reset to 0, so later ready statuses do not seek
    // back to it.
    if (status == PlayerStatus::ReadyToPlay && m_initialTime > 0.0) {
        m_player->seek(m_initialTime);
        m_initialTime = 0.0;
    }
    post(kMoviePlayerLoadStateDidChangeNotification);
}

// Negative readings from the player are clamped to 0, here and in duration().
double YCMoviePlayerController::currentPlaybackTime() const { return std::max(0.0, m_player->currentTime()); }
void YCMoviePlayerController::setCurrentPlaybackTime(double seconds) { m_player->seek(seconds); }
double YCMoviePlayerController::duration() const { return std::max(0.0, m_player->duration()); }

unsigned YCMoviePlayerController::loadState() const
{
    unsigned state = m_player->loadState();
    // A ready player is reported playable even when the player's own load state lacks that bit.
    if (m_player->status() == PlayerStatus::ReadyToPlay)
        state |= platform::media::LoadStatePlayable;
    return state;
}

void YCMoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/)
{
    if (fullscreen == m_fullscreen)
        return;
    // Will and did posts bracket the change, so handlers of the will post still read the old
    // isFullscreen value.
    post(fullscreen ? kMoviePlayerWillEnterFullscreenNotification : kMoviePlayerWillExitFullscreenNotification);
    m_fullscreen = fullscreen;
    post(fullscreen ? kMoviePlayerDidEnterFullscreenNotification : kMoviePlayerDidExitFullscreenNotification);
}

void YCMoviePlayerController::setPlaybackState(PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Only entering Paused records the time; it stays set through later states and is read by
    // didEnterBackground.
    if (state == Paused)
        m_pauseTime = platform::RunLoop::main().now();
    post(kMoviePlayerPlaybackStateDidChangeNotification);
}

void YCMoviePlayerController::post(const char* name, platform::Dictionary userInfo)
{
    platform::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

} // namespace kinora
