#pragma once

#include "platform/ui/AccessibilityDescription.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _AtkObject AtkObject;

namespace platform::ui {

class AccessibilityBridge;
class View;

// What an accessible object knows of its view: the view (weakly: the object may outlive
// it, answering as defunct), what it last told assistive technologies, and the children
// they have seen (each held with a reference of its own).
struct AccessibleViewLink {
    AccessibilityBridge* bridge { nullptr };
    std::weak_ptr<View> view;
    AccessibilityDescription last;
    bool described { false };
    std::vector<AtkObject*> children;
    bool childrenKnown { false };
    // Strings handed out as const char*, alive until the next call.
    std::string nameBuffer;
    std::string descriptionBuffer;
};

} // namespace platform::ui
