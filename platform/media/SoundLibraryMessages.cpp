#include "platform/media/SoundLibraryMessages.h"

#include "platform/foundation/Log.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform::media {

namespace {

// ALSA's messages are about devices the player tried while choosing its output; the one
// line that matters (no sound at all) comes from the player. Variadic as ALSA declares it.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) { }

std::atomic<bool> g_toldNoSound { false };

} // namespace

void SoundLibraryMessages::quiet()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(dropAlsaMessage); });
}

void SoundLibraryMessages::quietEnvironment()
{
    // Level 0: no messages. A value the user set is kept, so PipeWire can still be asked.
    ::setenv("PIPEWIRE_DEBUG", "0", 0);
    quiet();
}

bool SoundLibraryMessages::noSoundOutput()
{
    if (g_toldNoSound.exchange(true))
        return false;
    logLine(kNoSoundOutput);
    return true;
}

} // namespace platform::media
