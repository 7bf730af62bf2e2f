#pragma once

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

using Task = std::function<void()>;
using TimerId = std::uint64_t;

enum class Wait { No, Yes };

// A queue of tasks and timers served by one thread. The main run loop carries every
// piece of work that touches the interface, the services and the store; worker
// threads post their results to it. post() and cancelTimer() may be called from any
// thread; the run methods only from the loop's own thread.
class RunLoop {
public:
    explicit RunLoop(std::shared_ptr<Clock> clock = systemClock());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main run loop, created on first use on the calling thread.
    static RunLoop& main();
    // Replaces the main run loop (tests install one with a ManualClock). The caller's
    // thread becomes the main thread.
    static void setMain(std::shared_ptr<RunLoop>);
    static bool isMainThread();
    // The run loop running on this thread, if any.
    static RunLoop* current();

    // Runs a task on the main run loop. From the main thread with Wait::Yes it runs
    // inline; otherwise it is posted, and Wait::Yes blocks until it has run.
    static void performOnMain(Task, Wait = Wait::No);

    const Clock& clock() const { return *m_clock; }
    Clock::TimePoint now() const { return m_clock->now(); }

    void post(Task);
    TimerId scheduleTimer(Clock::Duration delay, Task, std::optional<Clock::Duration> repeatInterval = std::nullopt);
    // Same as a one-shot timer; the name of the platform's perform-after-delay.
    TimerId performAfterDelay(Clock::Duration delay, Task task) { return scheduleTimer(delay, std::move(task)); }
    void cancelTimer(TimerId);

    // Runs until stop(). Blocks for posted tasks and, on a real clock, until the next timer.
    void run();
    void stop();
    // Runs every posted task and due timer until none is ready; returns how many ran.
    int runUntilIdle();
    // Runs until the predicate holds or the wall-clock timeout passes (for waiting on
    // real I/O in tests). Returns the predicate's final value.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

    // Called from whichever thread posts a task or schedules a timer, after it is queued,
    // so a loop that sleeps somewhere else (a window shell waiting for display events)
    // can wake at once. The handler must be cheap and safe on any thread.
    void setWakeUpHandler(std::function<void()>);

    bool hasPendingTasks() const;
    std::optional<Clock::TimePoint> nextTimerDue() const;

private:
    friend class ManualClock;
    struct TimerEntry {
        Clock::TimePoint due;
        std::optional<Clock::Duration> repeat;
        std::shared_ptr<Task> task;
    };

    bool runOnePostedTask();
    bool fireOneDueTimer(Clock::TimePoint upTo);
    void adopt();
    void wakeUp();

    std::shared_ptr<Clock> m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    std::deque<Task> m_tasks;
    std::map<TimerId, TimerEntry> m_timers;
    TimerId m_nextTimerId { 1 };
    bool m_stopRequested { false };
    std::thread::id m_owner;
    std::shared_ptr<const std::function<void()>> m_wakeUpHandler; // guarded by m_mutex
};

} // namespace platform
