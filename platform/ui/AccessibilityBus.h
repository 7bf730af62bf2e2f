#pragma once

namespace platform::ui {

// Whether an assistive technology wants the window's tree: the desktop's accessibility
// bus is running and says it is enabled (a screen reader or another tool turned it on).
// KINORA_ACCESSIBILITY=1 or 0 decides instead; NO_AT_BRIDGE=1, the toolkits' switch,
// turns it off. Never starts the bus: asking a bus that is not there answers no.
class AccessibilityBus {
public:
    static bool isWanted();
};

} // namespace platform::ui
