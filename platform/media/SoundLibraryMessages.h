#pragma once

#include <string>

namespace platform::media {

// The sound libraries under the player (ALSA, PipeWire) write their own messages straight
// to standard error; without a sound device that is pages of them on every start of a
// player. This keeps them out of the terminal, and says instead, once per process, that
// there is no sound output.
class SoundLibraryMessages {
public:
    // ALSA's messages go nowhere from now on. Thread-safe; cheap after the first call.
    static void quiet();
    // Asks PipeWire, through its environment, to write no messages of its own unless the
    // user asked for them (PIPEWIRE_DEBUG). Changes the environment: call at start-up,
    // before any other thread runs.
    static void quietEnvironment();

    // The one line saying the player plays without sound: the first call of a process
    // writes it to the log, later ones do nothing. Returns whether it wrote.
    static bool noSoundOutput();
    static constexpr const char* kNoSoundOutput = "No sound output: no sound device could be opened, playing without sound";
};

} // namespace platform::media
