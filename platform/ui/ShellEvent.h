#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Key.h"

#include <string>

namespace platform::ui {

// One event from the desktop, as the window shell hands it to WindowShellCore. The SDL
// shell fills these from SDL events; tests build them by hand, so everything the core
// decides is tested without a display. Locations and sizes are in window points.
struct ShellEvent {
    enum class Type {
        PointerDown, // left button pressed at location
        PointerMoved, // the pointer moved to location (button held or not)
        PointerUp, // left button released at location
        PointerLeft, // the pointer left the window
        Wheel, // wheel or touchpad scroll at location: delta in notches, +y away from the user, +x right
        KeyDown, // key with modifiers
        TextInput, // committed text (UTF-8)
        TextEditing, // input-method preedit text with the cursor in it (bytes)
        Resized, // the window is now size points, drawn at scale pixels per point
        FocusGained,
        FocusLost,
        Minimized,
        Hidden,
        Restored,
        Shown,
        Exposed,
        CloseRequested,
        WakeUp, // a task was posted to the main run loop
    };

    Type type { Type::WakeUp };
    Point location {};
    Point delta {};
    Key key { Key::Other };
    unsigned modifiers { KeyModifierNone };
    std::string text {};
    int editingCursor { 0 };
    Size size {};
    double scale { 0 };
};

} // namespace platform::ui
