/*
 * A comparable, printable section and row pair, where item is the grid name for row.
 */
#pragma once

#include <compare>
#include <string>

namespace platform::ui {

// A row (or grid item) in a section.
struct IndexPath {
    int section { 0 };
    int row { 0 };

    // Arguments come row first but fields section first, so the braces reorder them.
    static IndexPath indexPathForRow(int row, int section) { return { section, row }; }
    static IndexPath indexPathForItem(int item, int section) { return { section, item }; }
    int item() const { return row; }

    // Compares section first, then row, so [0, 5] < [1, 0].
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    std::string description() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

} // namespace platform::ui
