/*
 * Holds one replaceable player factory behind a mutex; makeMediaPlayer uses it when set, and
 * resetting it restores the default MpvMediaPlayer.
 */
#include "platform/media/MediaPlayerFactory.h"

#include "platform/media/MediaPlayer.h"
#include "platform/media/MpvMediaPlayer.h"

#include <mutex>

namespace platform::media {

namespace {

std::mutex factoryMutex;

MediaPlayerFactory& installedFactory()
{
    static MediaPlayerFactory factory;
    return factory;
}

} // namespace

std::shared_ptr<MediaPlayer> makeMediaPlayer()
{
    MediaPlayerFactory factory;
    {
        const std::lock_guard lock(factoryMutex);
        // Copied under the lock but called after releasing it, so a factory that installs another
        // does not deadlock.
        factory = installedFactory();
    }
    // Without an installed factory, the real player on libmpv.
    return factory ? factory() : MpvMediaPlayer::create();
}

void setMediaPlayerFactory(MediaPlayerFactory factory)
{
    const std::lock_guard lock(factoryMutex);
    installedFactory() = std::move(factory);
}

void resetMediaPlayerFactory()
{
    // An empty factory tests false in makeMediaPlayer.
    setMediaPlayerFactory(nullptr);
}

} // namespace platform::media
