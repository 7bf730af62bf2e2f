#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Follows a dragging finger: begins once it has moved a few points, then reports each
// move (Changed) and the lift (Ended), with the translation since the start.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    // Asked once the finger has moved past the slop: false fails the pan, leaving the
    // touch to the view (a scroll view lets a control keep a drag it cannot scroll).
    using ShouldBegin = std::function<bool(const Touch& first, Point translation)>;
    void setShouldBegin(ShouldBegin predicate) { m_shouldBegin = std::move(predicate); }

    Point translationInView(const View*) const;
    void setTranslation(Point, const View*);
    // Points per second of the last movement.
    Point velocityInView(const View*) const { return m_velocity; }

    void touchMoved(const Touch&) override;
    void touchEnded(const Touch&) override;
    void reset() override;

protected:
    void touchBegan(const Touch&) override;

private:
    Point m_origin;
    Point m_velocity;
    Touch m_firstTouch;
    ShouldBegin m_shouldBegin;
};

} // namespace platform::ui
