/*
 * Holds one run-loop timer: the constructor schedules it and invalidate() cancels it. A move hands
 * over the loop and the id and empties the source, so only one object can cancel a given timer.
 */
#include "platform/foundation/Timer.h"

#include <utility>

namespace platform {

Timer::Timer(RunLoop& loop, Clock::Duration interval, Repeats repeats, Task task)
    : m_loop(&loop)
{
    if (repeats == Repeats::Yes) {
        // The interval serves as both the first delay and the repeat period, so a 1 s timer first
        // fires after 1 s.
        m_id = loop.scheduleTimer(interval, std::move(task), interval);
    } else {
        // A one-shot timer forgets its id once fired, so invalidate() after firing is harmless.
        m_id = loop.scheduleTimer(interval, std::move(task));
    }
}

Timer::Timer(Timer&& other) noexcept
    : m_loop(std::exchange(other.m_loop, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{
}

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        // Cancels this object's own timer before taking over the other one, so the replaced timer
        // stops firing.
        invalidate();
        m_loop = std::exchange(other.m_loop, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Timer::invalidate()
{
    // A moved-from or already invalidated timer has a null loop and a zero id, so this call does
    // nothing for it.
    if (m_loop && m_id)
        m_loop->cancelTimer(m_id);
    m_loop = nullptr;
    m_id = 0;
}

} // namespace platform
