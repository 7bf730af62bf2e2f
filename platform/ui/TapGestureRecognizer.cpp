#include "platform/ui/TapGestureRecognizer.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
constexpr double kMovementAllowance = 10;
constexpr auto kTapInterval = std::chrono::milliseconds(350);
} // namespace

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_taps = 0;
    m_timeout.invalidate();
}

void TapGestureRecognizer::touchBegan(const Touch&) { m_timeout.invalidate(); }

void TapGestureRecognizer::touchMoved(const Touch& touch)
{
    rememberTouch(touch);
    if (state() != State::Possible)
        return;
    const Point d = touch.locationInWindow - touch.startLocationInWindow;
    if (std::hypot(d.x, d.y) > kMovementAllowance) {
        m_timeout.invalidate();
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchEnded(const Touch& touch)
{
    rememberTouch(touch);
    if (state() != State::Possible)
        return;
    ++m_taps;
    if (m_taps >= m_numberOfTapsRequired) {
        setState(State::Ended);
        return;
    }
    // Wait for the next tap; without one in time the gesture fails, which releases
    // recognizers waiting for this one to fail (the single tap under a double tap).
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timeout = Timer(RunLoop::main(), kTapInterval, Timer::Repeats::No, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (self && self->state() == State::Possible)
            self->setState(State::Failed);
    });
}

} // namespace platform::ui
