#pragma once

#include "platform/foundation/RunLoop.h"

namespace platform {

// A timer on a run loop that is invalidated when this object is destroyed. Keep one as
// a member to tie a timer's life to its owner.
class Timer {
public:
    enum class Repeats { No, Yes };

    Timer() = default;
    Timer(RunLoop&, Clock::Duration interval, Repeats, Task);
    ~Timer() { invalidate(); }
    Timer(Timer&&) noexcept;
    Timer& operator=(Timer&&) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate();
    bool isValid() const { return m_loop && m_id; }

private:
    RunLoop* m_loop { nullptr };
    TimerId m_id { 0 };
};

} // namespace platform
