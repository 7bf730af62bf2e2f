#include "platform/foundation/MainThreadHandoff.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

bool performOnMainUnlessStopped(Task task, std::stop_token stop)
{
    if (RunLoop::isMainThread()) {
        task();
        return true;
    }
    // Shared with the posted task, which may run (or be dropped) after the caller has
    // stopped waiting.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool started { false };
        bool ran { false };
        bool abandoned { false };
    };
    auto handoff = std::make_shared<Handoff>();
    RunLoop::main().post([handoff, task = std::move(task)] {
        {
            std::lock_guard lock(handoff->mutex);
            if (handoff->abandoned)
                return;
            handoff->started = true;
        }
        task();
        std::lock_guard lock(handoff->mutex);
        handoff->ran = true;
        handoff->changed.notify_all();
    });
    std::unique_lock lock(handoff->mutex);
    handoff->changed.wait(lock, stop, [&] { return handoff->ran; });
    if (handoff->ran || handoff->started) {
        // A task under way is not waited for after a stop: it may be the very code that
        // destroys the waiter's owner and joins this thread.
        return true;
    }
    handoff->abandoned = true;
    return false;
}

} // namespace platform
