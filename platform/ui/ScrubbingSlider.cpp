/*
 * Turns each move of a drag into a value change: the sideways step since the last move, as a share
 * of the track, times the value range and a speed picked by the vertical distance from where the
 * touch started.
 */
#include "platform/ui/ScrubbingSlider.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// The thumb's width, which the track is shorter by.
constexpr double kScrubberThumb = 23;
} // namespace

std::vector<ScrubbingSlider::Speed> ScrubbingSlider::defaultSpeeds()
{
    return { { 0, 1.0 }, { 50, 0.5 }, { 100, 0.25 }, { 150, 0.1 } };
}

ScrubbingSlider::ScrubbingSlider(Rect frame)
    : Slider(frame)
    , m_speeds(defaultSpeeds())
{
}

double ScrubbingSlider::speedForDistance(double distance) const
{
    double speed = 1.0;
    // The last step whose threshold is reached wins, so the steps must be in ascending order; an
    // empty list gives 1.0. Example: 120 points away picks 0.25.
    for (const auto& step : m_speeds) {
        if (distance >= step.fromDistance)
            speed = step.speed;
    }
    return speed;
}

bool ScrubbingSlider::beginTracking(const Touch& touch)
{
    m_start = touch.locationInView(this);
    m_previous = m_start;
    m_speed = speedForDistance(0);
    return true;
}

bool ScrubbingSlider::continueTracking(const Touch& touch)
{
    const Point location = touch.locationInView(this);
    m_speed = speedForDistance(std::abs(location.y - m_start.y));
    const double width = std::max(1.0, bounds().width() - kScrubberThumb);
    // Example: a track 277 points wide, a range of 0 to 100, and a 10-point move at speed 0.5
    // change the value by 1.8.
    const double delta = (location.x - m_previous.x) / width * (maximumValue() - minimumValue()) * m_speed;
    m_previous = location;
    const double old = value();
    setValue(value() + delta);
    if (value() != old)
        sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

void ScrubbingSlider::endTracking(const Touch& touch)
{
    continueTracking(touch);
}

} // namespace platform::ui
