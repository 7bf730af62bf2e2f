#pragma once

#include "platform/ui/AccessibilityRole.h"
#include "platform/ui/AccessibilityState.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform::ui {

// What a view tells an assistive technology about itself at one moment: its role, name
// and state, where it is on the screen, and its value or text where it has one. Views
// build it on demand; nothing is kept.
struct AccessibilityDescription {
    struct Value {
        double current { 0 };
        double minimum { 0 };
        double maximum { 1 };
        bool operator==(const Value&) const = default;
    };
    struct Text {
        std::string text;
        // Byte offsets into text.
        std::size_t caret { 0 };
        std::size_t selectionStart { 0 };
        std::size_t selectionEnd { 0 };
        bool operator==(const Text&) const = default;
    };

    AccessibilityRole role { AccessibilityRole::Panel };
    std::string name;
    std::string description;
    unsigned states { AccessibilityStateNone };
    // In screen coordinates (the window's place on the desktop added).
    Rect bounds;
    std::optional<Value> value;
    std::optional<Text> text;
    // The name of the one action, if it has one ("click", "toggle", "activate").
    std::string action;
    // Whether its subviews are parts of it rather than things of their own (a button's
    // title label).
    bool childrenHidden { false };

    bool has(AccessibilityState state) const { return (states & state) != 0; }
    void set(AccessibilityState state, bool on = true) { states = on ? (states | state) : (states & ~unsigned(state)); }
    bool operator==(const AccessibilityDescription&) const = default;
};

} // namespace platform::ui
