#pragma once

#include "platform/ui/VideoView.h"

namespace kinora {

// The picture of a queue controller's player.
class YCAVPlayerView : public platform::ui::VideoView {
public:
    using VideoView::VideoView;

    void setVideoFillMode(platform::media::VideoGravity gravity) { setVideoGravity(gravity); }
};

} // namespace kinora
