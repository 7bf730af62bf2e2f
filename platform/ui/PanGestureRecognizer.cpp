/*
 * Tracks a drag in window coordinates. touchBegan records the start point. Each move updates the
 * velocity from the last two touches, and while the gesture is Possible it waits until the finger
 * is kHysteresis points from the start before beginning or failing. Translation is measured from
 * m_origin, which setTranslation shifts so the current translation reads as the given value. The
 * view arguments are ignored, so every value is in window points.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
// The distance in points the finger must travel from its start before the pan begins or fails.
constexpr double kHysteresis = 10;
} // namespace

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_velocity = {};
}

void PanGestureRecognizer::touchBegan(const Touch& touch)
{
    m_origin = touch.locationInWindow;
    m_velocity = {};
    m_firstTouch = touch;
}

Point PanGestureRecognizer::translationInView(const View*) const { return lastTouch().locationInWindow - m_origin; }

void PanGestureRecognizer::setTranslation(Point translation, const View*) { m_origin = lastTouch().locationInWindow - translation; }

void PanGestureRecognizer::touchMoved(const Touch& touch)
{
    // A zero or negative interval keeps the previous velocity rather than dividing by zero.
    const auto dt = std::chrono::duration<double>(touch.timestamp - lastTouch().timestamp).count();
    const Point step = touch.locationInWindow - lastTouch().locationInWindow;
    if (dt > 0)
        m_velocity = { step.x / dt, step.y / dt };
    rememberTouch(touch);
    if (state() == State::Possible) {
        const Point d = touch.locationInWindow - m_origin;
        // Example: a move of (6, 8) from the start is exactly 10 points, enough to decide.
        if (std::hypot(d.x, d.y) >= kHysteresis)
            setState(!m_shouldBegin || m_shouldBegin(m_firstTouch, d) ? State::Began : State::Failed);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch)
{
    // Recorded before the state changes, so the translation reported with Ended includes the final
    // position.
    rememberTouch(touch);
    // A lift before the slop was crossed fails the pan.
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

} // namespace platform::ui
