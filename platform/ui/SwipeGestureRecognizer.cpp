/*
 * Recognizes a swipe from each touch's travel since its start in window coordinates. A move can
 * recognize the swipe early or fail it once the touch has lasted too long, and the lift makes the
 * final decision. Both handlers act only while the state is Possible.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
constexpr double kMinimumDistance = 50;
constexpr auto kMaximumDuration = std::chrono::milliseconds(700);
} // namespace

bool SwipeGestureRecognizer::matches(const Touch& touch) const
{
    const Point d = touch.locationInWindow - touch.startLocationInWindow;
    const double ax = std::abs(d.x);
    const double ay = std::abs(d.y);
    // The stroke must be at least 50 points long and more than twice as long as its travel on the
    // other axis. Example: (60, 25) counts as a right swipe. (60, 35) is neither horizontal (60 is
    // not above 70) nor vertical, so it does not match.
    if (ax >= kMinimumDistance && ax > 2 * ay)
        return (d.x > 0 && (m_direction & SwipeDirectionRight)) || (d.x < 0 && (m_direction & SwipeDirectionLeft));
    if (ay >= kMinimumDistance && ay > 2 * ax)
        return (d.y > 0 && (m_direction & SwipeDirectionDown)) || (d.y < 0 && (m_direction & SwipeDirectionUp));
    return false;
}

void SwipeGestureRecognizer::touchMoved(const Touch& touch)
{
    rememberTouch(touch);
    if (state() != State::Possible)
        return;
    // Once the touch has lasted more than 700 ms, the gesture fails, even if it would have
    // matched.
    if (touch.timestamp - touch.startTimestamp > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    // A matching stroke is recognized while still moving, without waiting for the lift.
    if (matches(touch))
        setState(State::Ended);
}

void SwipeGestureRecognizer::touchEnded(const Touch& touch)
{
    rememberTouch(touch);
    if (state() != State::Possible)
        return;
    setState(matches(touch) ? State::Ended : State::Failed);
}

} // namespace platform::ui
