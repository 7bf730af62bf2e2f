#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// A view that turns touches into control events and sends them to its registered
// actions (target-action). Touch tracking: down highlights, dragging reports inside or
// outside (with the platform's generous margin), lifting sends up-inside or up-outside.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(Rect frame = {});

    // Registers an action for a set of events; returns an id for removeAction.
    int addAction(Action, unsigned events);
    // Target-action with the target held weakly: a dead target's action is skipped.
    template<typename T>
    int addTarget(const std::shared_ptr<T>& target, void (T::*action)(Control&), unsigned events)
    {
        std::weak_ptr<T> weak = target;
        return addAction([weak, action](Control& sender) {
            if (auto strong = weak.lock())
                ((*strong).*action)(sender);
        }, events);
    }
    void removeAction(int id);
    void removeAllActions();
    // How many actions listen to any of the events.
    std::size_t actionCountForEvents(unsigned events) const;
    virtual void sendActionsForControlEvents(unsigned events);

    bool enabled() const { return m_enabled; }
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool);
    bool highlighted() const { return m_highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);
    bool selected() const { return m_selected; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    unsigned state() const;
    bool tracking() const { return m_tracking; }
    bool touchInside() const { return m_touchInside; }

    // Whether a drag that started on this control, having moved by translation, may
    // go to the enclosing scroll view. Controls that are dragged themselves say no
    // along their own axis (a slider sideways, a reorder grip up and down).
    virtual bool yieldsDragToScrollView(Point translation) const
    {
        (void)translation;
        return true;
    }

    void touchesBegan(const Touch&) override;
    void touchesMoved(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;
    // Hooks for subclasses; return false from beginTracking to ignore the touch.
    virtual bool beginTracking(const Touch&) { return true; }
    virtual bool continueTracking(const Touch&) { return true; }
    virtual void endTracking(const Touch&) {}
    virtual void cancelTracking() {}
    // Whether a point (bounds coordinates) still counts as inside while tracking.
    bool isInsideForTracking(Point) const;

private:
    struct Entry {
        int id;
        Action action;
        unsigned events;
    };
    std::vector<Entry> m_actions;
    int m_nextId { 1 };
    bool m_enabled { true };
    bool m_highlighted { false };
    bool m_selected { false };
    bool m_tracking { false };
    bool m_touchInside { false };
};

} // namespace platform::ui
