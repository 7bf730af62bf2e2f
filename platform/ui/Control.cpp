/*
 * Implements the control's target-action and touch tracking. Actions are stored with an id and an
 * event mask. Sending fires, in registration order, each action whose mask shares a bit with the
 * events. Touches pass through the beginTracking, continueTracking, endTracking and cancelTracking
 * hooks, update the highlight and touch-inside flags, and send the matching events. A disabled
 * control that is not tracking passes touches to View's handlers instead, except cancellation.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform::ui {

namespace {
// How far outside its bounds a finger may wander and still count as inside a control.
constexpr double kTrackingMargin = 70;
} // namespace

Control::Control(Rect frame)
    : View(frame)
{
}

int Control::addAction(Action action, unsigned events)
{
    // Ids count up from 1, so a removed id is not handed out again by this control.
    const int id = m_nextId++;
    m_actions.push_back({ id, std::move(action), events });
    return id;
}

void Control::removeAction(int id)
{
    // An unknown id removes nothing.
    std::erase_if(m_actions, [id](const Entry& e) { return e.id == id; });
}

void Control::removeAllActions() { m_actions.clear(); }

std::size_t Control::actionCountForEvents(unsigned events) const
{
    // Any shared bit counts, so asking with ControlEventAllTouchEvents counts every action that
    // listens to some touch event.
    return static_cast<std::size_t>(std::count_if(m_actions.begin(), m_actions.end(), [events](const Entry& e) { return e.events & events; }));
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // An action may remove actions or the control itself; work on a copy and keep it alive.
    const auto keep = shared_from_this();
    const auto actions = m_actions;
    for (const auto& entry : actions)
        if (entry.events & events)
            entry.action(*this);
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Disabling also drops the highlight, so a disabled control never reports
    // ControlStateHighlighted.
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

unsigned Control::state() const
{
    // Flags combine; for example, a disabled, selected control gives 2 | 4 = 6.
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

// The margin widens the bounds by 70 on each side; for a 100-wide control, x from -70 to 170 still
// counts as inside.
bool Control::isInsideForTracking(Point p) const { return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(p); }

void Control::touchesBegan(const Touch& touch)
{
    // A disabled control hands its touches on, so the cell or view behind it reacts.
    if (!m_enabled) {
        View::touchesBegan(touch);
        return;
    }
    // When beginTracking refuses, the touch is ignored: no tracking, highlight or events, and
    // later moves and lifts return early.
    if (!beginTracking(touch))
        return;
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // A repeated tap adds TouchDownRepeat to the same send as TouchDown.
    if (touch.tapCount > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const Touch& touch)
{
    if (!m_tracking) {
        if (!m_enabled)
            View::touchesMoved(touch);
        return;
    }
    const bool inside = isInsideForTracking(touch.locationInView(this));
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter and exit go out only on crossing. Dragging out sends DragOutside with DragExit once,
    // then DragOutside alone.
    if (inside != m_touchInside)
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    // When continueTracking refuses, the highlight is already updated but this move sends nothing.
    // Tracking stops, so the later lift sends no up event.
    if (!continueTracking(touch)) {
        m_tracking = false;
        return;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touch& touch)
{
    if (!m_tracking) {
        if (!m_enabled)
            View::touchesEnded(touch);
        return;
    }
    m_tracking = false;
    // Inside or outside is judged from the final location with the tracking margin.
    m_touchInside = isInsideForTracking(touch.locationInView(this));
    setHighlighted(false);
    endTracking(touch);
    sendActionsForControlEvents(m_touchInside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch&)
{
    // Without tracking this does nothing, and unlike the other handlers it does not pass the touch
    // on even when disabled.
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    cancelTracking();
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describeAccessibility(AccessibilityDescription& d) const
{
    // Reports only the enabled state.
    d.set(AccessibilityStateEnabled, m_enabled);
}

} // namespace platform::ui
