/*
 * Provides the process-wide real clock and a manual clock for tests. The manual clock's advance()
 * drives every attached run loop through its due timers one at a time, setting the time to each
 * timer's due time before firing it.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Clock> systemClock()
{
    // Never destroyed: a loop made while the process exits still finds its clock.
    static const auto* const clock = new std::shared_ptr<SystemClock>(std::make_shared<SystemClock>());
    return *clock;
}

// Starting a day past the default time point keeps now() minus up to a day from falling before it.
ManualClock::ManualClock()
    : m_now(std::chrono::steady_clock::time_point {} + std::chrono::hours(24))
{
}

Clock::TimePoint ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::attach(RunLoop* loop)
{
    std::lock_guard lock(m_mutex);
    m_loops.push_back(loop);
}

void ManualClock::detach(RunLoop* loop)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_loops, loop);
}

void ManualClock::advance(Duration duration)
{
    // For example, advance(5s) from 0 with timers due at 2s and 7s fires the 2s timer with now at
    // 2s, stops because 7s is past the target, and ends at 5s.
    const TimePoint target = now() + duration;
    for (;;) {
        // Pending work runs first, since it may add timers inside the window. Iterating a copy
        // lets loops detach during the walk.
        for (RunLoop* loop : std::vector(m_loops))
            loop->runUntilIdle();
        std::optional<TimePoint> earliest;
        std::vector<RunLoop*> loops;
        {
            std::lock_guard lock(m_mutex);
            loops = m_loops;
        }
        for (RunLoop* loop : loops) {
            if (auto due = loop->nextTimerDue(); due && *due <= target && (!earliest || *due < *earliest))
                earliest = due;
        }
        if (!earliest)
            break;
        {
            std::lock_guard lock(m_mutex);
            // Taking the max keeps time from moving backwards when a timer is already overdue.
            m_now = std::max(m_now, *earliest);
        }
        // Each loop fires at most one timer due by this point on each pass.
        for (RunLoop* loop : loops)
            loop->fireOneDueTimer(*earliest);
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = std::max(m_now, target);
    }
    for (RunLoop* loop : std::vector(m_loops))
        loop->runUntilIdle();
}

} // namespace platform
