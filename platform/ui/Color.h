/*
 * Defines a plain RGBA value type with memberwise equality and constexpr factories for common
 * colours.
 */
#pragma once

namespace platform::ui {

// An RGBA colour with components in 0..1.
struct Color {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    // A default-constructed colour is transparent black, equal to clear().
    double alpha { 0 };

    friend bool operator==(const Color&, const Color&) = default;

    // Alpha defaults to 1, so colours are opaque unless told otherwise.
    static constexpr Color rgba(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    static constexpr Color white(double w, double a = 1) { return { w, w, w, a }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color whiteColor() { return { 1, 1, 1, 1 }; }
    static constexpr Color grey() { return { 0.5, 0.5, 0.5, 1 }; }
    static constexpr Color lightGrey() { return { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }; }
    static constexpr Color darkGrey() { return { 1.0 / 3, 1.0 / 3, 1.0 / 3, 1 }; }
    static constexpr Color redColor() { return { 1, 0, 0, 1 }; }
    static constexpr Color blueColor() { return { 0, 0, 1, 1 }; }
    // The system's selection blue of tables and the tint of plain buttons.
    static constexpr Color systemBlue() { return { 0.0, 0.478, 1.0, 1 }; }

    // Only alpha is checked, so any colour with zero or negative alpha counts as clear whatever
    // its components.
    bool isClear() const { return alpha <= 0; }
    Color withAlpha(double a) const { return { red, green, blue, a }; }
};

} // namespace platform::ui
