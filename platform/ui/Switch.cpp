/*
 * Implements an on/off switch of fixed size that flips its state on each lift inside it. It draws
 * a tinted or grey rounded track, an ON or OFF text, and a knob at the matching end. For
 * accessibility it reports a checkable toggle, and the visible ON or OFF text serves as its label
 * only when no label is set.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

Switch::Switch(Rect frame)
    : Control(Rect { frame.origin, { 79, 27 } })
    , m_onTintColor(Appearance::shared().switchOnTintColor.value_or(Color::rgba(0.0, 0.5, 0.95)))
{
}

void Switch::setOn(bool on, bool)
{
    // An unchanged state causes no redraw.
    if (on == m_on)
        return;
    m_on = on;
    setNeedsDisplay();
}

std::string Switch::accessibilityLabel() const
{
    const std::string own = View::accessibilityLabel();
    return own.empty() ? (m_on ? "ON" : "OFF") : own;
}

void Switch::endTracking(const Touch&)
{
    // A lift outside the switch leaves it unchanged.
    if (!touchInside())
        return;
    setOn(!m_on, true);
    // Sent on every lift inside, since each such lift flips the state.
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    const double r = b.height() / 2;
    g.fillRoundedRect(b, r, m_on ? m_onTintColor : Color::white(0.93));
    g.strokeRoundedRect(b, r, Color::white(0.6), 1);
    g.drawText(m_on ? "ON" : "OFF", Font::boldSystemFontOfSize(14), m_on ? Color::whiteColor() : Color::white(0.45),
        m_on ? Rect { 4, 0, b.width() - b.height() - 4, b.height() } : Rect { b.height(), 0, b.width() - b.height() - 4, b.height() }, TextAlignment::Center);
    // The knob is a square with the height as its side, at the right end when on and at the left
    // when off.
    const Rect knob = m_on ? Rect { b.width() - b.height(), 0, b.height(), b.height() } : Rect { 0, 0, b.height(), b.height() };
    g.fillEllipse(knob.insetBy(1, 1), Color::whiteColor());
    g.strokeRoundedRect(knob.insetBy(1, 1), r - 1, Color::white(0.55), 1);
}

void Switch::describeAccessibility(AccessibilityDescription& d) const
{
    Control::describeAccessibility(d);
    d.role = AccessibilityRole::ToggleButton;
    // Its name is what a screen calls it; "ON" and "OFF" are its state, not its name.
    d.name = View::accessibilityLabel();
    d.set(AccessibilityStateCheckable);
    d.set(AccessibilityStateChecked, m_on);
    // The on state is reported as both checked and pressed.
    d.set(AccessibilityStatePressed, m_on);
    d.action = "toggle";
}

} // namespace platform::ui
