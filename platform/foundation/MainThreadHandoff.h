#pragma once

#include "platform/foundation/RunLoop.h"

#include <stop_token>

namespace platform {

// Posts a task to the main run loop and waits until it has run or a stop is requested,
// whichever comes first; true when the task ran (or had started when the stop came). A
// task abandoned by a stop never runs, so it must own what it uses. From the main thread
// it runs inline.
//
// For worker threads whose owner may be destroyed on the main thread while they wait:
// RunLoop::performOnMain with Wait::Yes would keep such a worker, and the owner joining
// it, waiting for a main loop that is busy destroying the owner.
bool performOnMainUnlessStopped(Task, std::stop_token);

} // namespace platform
