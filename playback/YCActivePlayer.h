#pragma once

#include "playback/YCPlayback.h"

#include <memory>

namespace kinora {

// The player that started last and receives the remote controls. Held weakly: it is
// none again once that screen is gone. Main thread only.
class YCActivePlayer {
public:
    static std::shared_ptr<YCPlayback> get() { return holder().lock(); }
    static void set(std::weak_ptr<YCPlayback> player) { holder() = std::move(player); }

private:
    static std::weak_ptr<YCPlayback>& holder()
    {
        static std::weak_ptr<YCPlayback> active;
        return active;
    }
};

} // namespace kinora
