#pragma once

#include "platform/ui/AccessibilityDescription.h"

#include <atk/atk.h>

#include <memory>

namespace platform::ui {

class AccessibilityBridge;
class View;
struct AccessibleViewLink;

// The ATK object types behind the bridge: a view's object (component and action; text
// for labels and fields, value for sliders and progress, window for the frame) and the
// application object. Each asks its view afresh when an assistive technology asks it.
class AtkViewAccessible {
public:
    static AtkObject* create(AccessibilityBridge&, const std::shared_ptr<View>&, const AccessibilityDescription&);
    static AtkObject* createApplication(AccessibilityBridge&);
    // The view's link, or nullptr for the application object.
    static AccessibleViewLink* linkOf(AtkObject*);
    static bool hasText(AtkObject*);
    static bool hasValue(AtkObject*);
    static AtkRole atkRole(AccessibilityRole);
    // Sends a state-change signal for every state that differs.
    static void announceStates(AtkObject*, unsigned before, unsigned now);
    // Makes ATK's toolkit hooks answer for us: the root object, the toolkit's name and
    // the signal listeners atk-bridge installs.
    static void installToolkit(AtkObject* root);
    static void uninstallToolkit();
    // A character offset in a UTF-8 text, from a byte offset, and back.
    static long characterOffset(const std::string&, std::size_t byteOffset);
    static std::size_t byteOffset(const std::string&, long characterOffset);
};

} // namespace platform::ui
