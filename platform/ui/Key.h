#pragma once

namespace platform::ui {

// The keys the toolkit acts on, independent of the display library that reports them.
enum class Key { Other, Tab, Return, Escape, Left, Right, Up, Down, PageUp, PageDown, Home, End, Backspace, Delete, A, C, Q, R, V, W, X, F, Space, J, K, L, M };

enum KeyModifiers : unsigned {
    KeyModifierNone = 0,
    KeyModifierShift = 1 << 0,
    KeyModifierControl = 1 << 1,
    KeyModifierAlt = 1 << 2,
};

} // namespace platform::ui
