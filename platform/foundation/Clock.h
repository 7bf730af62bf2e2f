#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class RunLoop;

// The time source of run loops and timers. Code that schedules work never reads a
// global "now"; it asks the clock of its run loop, so tests can replace time.
class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Whether a run loop may block on the real time until its next timer.
    virtual bool isReal() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    bool isReal() const override { return true; }
};

std::shared_ptr<Clock> systemClock();

// A clock that only moves when told. advance() steps through every timer of the run
// loops that use it, in due order, setting the time to each one's due time as it fires.
class ManualClock final : public Clock {
public:
    ManualClock();
    TimePoint now() const override;
    bool isReal() const override { return false; }

    // Must be called on the thread of the attached run loops (the test's main thread).
    void advance(Duration);

private:
    friend class RunLoop;
    void attach(RunLoop*);
    void detach(RunLoop*);

    mutable std::mutex m_mutex;
    TimePoint m_now;
    std::vector<RunLoop*> m_loops; // run loops unregister themselves when destroyed
};

} // namespace platform
