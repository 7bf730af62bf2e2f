#pragma once

namespace platform::mpris {

// A command of the desktop's media controls, as the platform's remote-control events
// number them.
struct RemoteControlEvent {
    enum Type { TypeRemoteControl = 2 };
    enum Subtype {
        SubtypePlay = 100,
        SubtypePause = 101,
        SubtypeStop = 102,
        SubtypeTogglePlayPause = 103,
        SubtypeNextTrack = 104,
        SubtypePreviousTrack = 105,
    };
    int type { TypeRemoteControl };
    int subtype { 0 };
};

} // namespace platform::mpris
