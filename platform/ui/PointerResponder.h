#pragma once

#include "platform/ui/Geometry.h"

namespace platform::ui {

// A view that follows the pointer while no button is held (hover), or takes the wheel
// itself. The window looks for these among the views under the pointer, innermost first;
// a view mixes it in beside View.
class PointerResponder {
public:
    virtual ~PointerResponder() = default;
    virtual void pointerEntered() {}
    virtual void pointerExited() {}
    // The pointer moved over the view; window coordinates.
    virtual void pointerMoved(Point) {}
    // A wheel scroll over the view, in points (positive towards the content's end).
    // Returns whether it took it: then nothing beneath scrolls.
    virtual bool wheelScrolled(double dx, double dy)
    {
        (void)dx;
        (void)dy;
        return false;
    }
};

} // namespace platform::ui
