#pragma once

#include <functional>
#include <memory>

namespace platform::media {

class MediaPlayer;

using MediaPlayerFactory = std::function<std::shared_ptr<MediaPlayer>()>;

// Every player of the application is made here. The default makes real players; tests
// install one that makes players driven by the manual clock. The default makes an
// MpvMediaPlayer with sound and pictures.
std::shared_ptr<MediaPlayer> makeMediaPlayer();
void setMediaPlayerFactory(MediaPlayerFactory);
void resetMediaPlayerFactory();

} // namespace platform::media
