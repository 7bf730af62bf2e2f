#pragma once

#include <atomic>

namespace kinora {

// Whether a video is on screen in the detail screen or its player is full screen (the
// application delegate's movieInFullscreen): the detail screen writes it, and a phone's
// tab bar turns only while it is set. Kept here, below both, so neither reaches up.
class MovieFullscreen {
public:
    static bool isOn() { return s_on.load(std::memory_order_relaxed); }
    static void set(bool on) { s_on.store(on, std::memory_order_relaxed); }

private:
    static inline std::atomic<bool> s_on { false };
};

} // namespace kinora
