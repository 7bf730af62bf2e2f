#pragma once

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::ui {

// Runs GLib's default main context inside the main run loop, for libraries that need it
// (the accessibility bridge's D-Bus connection). The main thread owns the context and
// prepares, checks and dispatches it; a watcher thread sleeps in poll() on the context's
// file descriptors until one is ready or its timeout passes, then posts a turn to the
// main run loop. Nothing wakes while GLib has nothing to do. Main thread only, except
// where noted.
class GLibContextPump {
public:
    GLibContextPump();
    ~GLibContextPump();
    GLibContextPump(const GLibContextPump&) = delete;
    GLibContextPump& operator=(const GLibContextPump&) = delete;

    // Runs a turn soon: call after the main thread used a GLib library outside a turn
    // (sources it attached from this thread do not wake the watcher). Any thread.
    void requestTurn();
    // How many turns have run (for tests: an idle context takes none).
    std::uint64_t turns() const { return m_turns; }

private:
    void turn();
    // Takes the descriptors back from the watcher, interrupting its poll.
    void reclaim();
    void watch();

    GMainContext* m_context { nullptr };
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_watcher;
    int m_maxPriority { 0 };
    std::uint64_t m_turns { 0 };
};

} // namespace platform::ui
