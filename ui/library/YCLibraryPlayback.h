#pragma once

#include "cache/KNVideo.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace kinora {

// Hands a queue of downloaded videos to the offline player (class operations only).
class YCLibraryPlayback {
public:
    YCLibraryPlayback() = delete;

    // Makes an offline player screen on the queue from startIndex and has the main tab
    // bar present it (or, outside a tab bar, the given screen). Returns the player; none
    // for an empty queue or without a media backend.
    static std::shared_ptr<platform::ui::ViewController> play(platform::ui::ViewController& from, std::vector<YCAVPlayerVideo> queue, int startIndex);
};

} // namespace kinora
