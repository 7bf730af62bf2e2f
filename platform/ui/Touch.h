#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"

#include <memory>

namespace platform::ui {

class View;

// One finger on the screen. The window keeps one Touch per finger from the moment it
// lands until it lifts; locations are in window coordinates.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Phase phase { Phase::Began };
    Point locationInWindow;
    Point previousLocationInWindow;
    Point startLocationInWindow;
    Clock::TimePoint timestamp {};
    Clock::TimePoint startTimestamp {};
    int tapCount { 1 };
    std::weak_ptr<View> view; // the view the touch landed on

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
};

} // namespace platform::ui
