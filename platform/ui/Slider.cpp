/*
 * Implements a horizontal slider whose value maps linearly onto the thumb's position along the
 * track. setValue clamps the value and redraws, but sends no events. The tracking methods turn
 * touch locations into values through valueForLocation, and they decide when value-changed is
 * sent: on every change for a continuous slider, or once when the touch ends otherwise.
 * Accessibility can set the value directly and sends one event when the value changes.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

namespace {
// The thumb's side in points; the track is inset by half of it at each end, so the thumb's centre
// can reach both ends.
constexpr double kSliderThumb = 23;
} // namespace

Slider::Slider(Rect frame)
    : Control(frame)
{
}

void Slider::setValue(double value, bool)
{
    // The upper bound is at least the minimum, so a maximum set below the minimum pins the value
    // to the minimum and std::clamp always gets a valid range.
    value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay();
}

Rect Slider::thumbRect() const
{
    const Rect b = bounds();
    const double range = m_maximum - m_minimum;
    // With a range of 0 or less the thumb sits at the left. Example: min 0, max 1, value 0.5,
    // width 123 gives t 0.5 and x = 0.5 * 100 = 50.
    const double t = range > 0 ? (m_value - m_minimum) / range : 0;
    const double x = t * (b.width() - kSliderThumb);
    return { x, b.midY() - kSliderThumb / 2, kSliderThumb, kSliderThumb };
}

double Slider::valueForLocation(Point p) const
{
    // At least 1, so bounds narrower than the thumb never divide by zero or by a negative width.
    const double width = std::max(1.0, bounds().width() - kSliderThumb);
    // Example: width 123 and p.x 61.5 give (61.5 - 11.5) / 100 = 0.5, which is the value halfway
    // through the range.
    const double t = std::clamp((p.x - kSliderThumb / 2) / width, 0.0, 1.0);
    return m_minimum + t * (m_maximum - m_minimum);
}

bool Slider::beginTracking(const Touch& touch)
{
    // Reset for each new touch, because endTracking uses this flag to decide the single event of a
    // non-continuous slider.
    m_changedWhileTracking = false;
    const double old = m_value;
    setValue(valueForLocation(touch.locationInView(this)));
    if (m_value != old) {
        m_changedWhileTracking = true;
        if (m_continuous)
            sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

bool Slider::continueTracking(const Touch& touch)
{
    const double old = m_value;
    setValue(valueForLocation(touch.locationInView(this)));
    if (m_value != old) {
        m_changedWhileTracking = true;
        if (m_continuous)
            sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(const Touch& touch)
{
    // Applies the lift location first, so the lift can change the value and count toward the final
    // event.
    continueTracking(touch);
    if (!m_continuous && m_changedWhileTracking)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    const Rect thumb = thumbRect();
    g.fillRoundedRect({ kSliderThumb / 2, b.midY() - 4, b.width() - kSliderThumb, 8 }, 4, Color::white(0.85));
    // The tinted part runs from the track's start to the thumb's centre.
    g.fillRoundedRect({ kSliderThumb / 2, b.midY() - 4, thumb.midX() - kSliderThumb / 2, 8 }, 4, m_minimumTrackTint);
    if (m_thumbImage) {
        g.drawImage(*m_thumbImage, thumb, ContentMode::Center);
    } else {
        g.fillEllipse(thumb, Color::whiteColor());
        g.strokeRoundedRect(thumb, kSliderThumb / 2, Color::white(0.6), 1);
    }
}

void Slider::describeAccessibility(AccessibilityDescription& d) const
{
    Control::describeAccessibility(d);
    d.role = AccessibilityRole::Slider;
    d.value = AccessibilityDescription::Value { m_value, m_minimum, m_maximum };
    d.action.clear();
    d.childrenHidden = true;
}

bool Slider::accessibilitySetValue(double value)
{
    // A disabled slider refuses and keeps its value.
    if (!enabled())
        return false;
    const double old = m_value;
    setValue(value);
    if (m_value != old)
        sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

} // namespace platform::ui
