/*
 * The flags combine with bitwise or into AccessibilityDescription::states. Each is a distinct bit,
 * so has() tests one and set() adds or clears one without touching the others.
 */
#pragma once

namespace platform::ui {

// The states a view reports to assistive technologies, as bits.
enum AccessibilityState : unsigned {
    AccessibilityStateNone = 0,
    AccessibilityStateEnabled = 1 << 0,
    AccessibilityStateFocusable = 1 << 1,
    AccessibilityStateFocused = 1 << 2,
    AccessibilityStateSelectable = 1 << 3,
    AccessibilityStateSelected = 1 << 4,
    AccessibilityStateCheckable = 1 << 5,
    AccessibilityStateChecked = 1 << 6,
    AccessibilityStateShowing = 1 << 7,
    AccessibilityStateVisible = 1 << 8,
    AccessibilityStateBusy = 1 << 9,
    AccessibilityStateEditable = 1 << 10,
    AccessibilityStateMultiLine = 1 << 11,
    AccessibilityStatePressed = 1 << 12,
    // Bit 13 is the highest in use; a new state would take 1 << 14.
    AccessibilityStateModal = 1 << 13,
};

} // namespace platform::ui
