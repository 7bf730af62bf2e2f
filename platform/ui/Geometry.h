/*
 * Value types for 2-D layout maths, all in doubles with no shared state. Rect stores an origin and
 * a size and derives its edges as origin plus size, so every test and combination (contains,
 * intersects, intersection, united, the insets and integral) works from minX/maxX and minY/maxY.
 * Emptiness means a width or height of zero or less, and the combining methods treat an empty
 * rectangle as having no area.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform::ui {

// Points, sizes, rectangles and insets in points (device-independent units). Plain
// values; a rectangle with a negative size is never produced by these helpers.
struct Point {
    double x { 0 };
    double y { 0 };
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return { x + o.x, y + o.y }; }
    Point operator-(const Point& o) const { return { x - o.x, y - o.y }; }
};

struct Size {
    double width { 0 };
    double height { 0 };
    friend bool operator==(const Size&, const Size&) = default;
    // A size with one positive and one zero or negative dimension still counts as empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin { x, y }, size { w, h } {}
    friend bool operator==(const Rect&, const Rect&) = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return { midX(), midY() }; }
    bool isEmpty() const { return size.isEmpty(); }

    // Half-open on both axes: a point on the max edge is outside, so rectangles that share an edge
    // never both contain it.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        // Strict comparisons mean rectangles that only touch along an edge do not intersect, and
        // an empty rectangle intersects nothing, not even itself.
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    Rect intersection(const Rect& o) const
    {
        // With no overlap the result is the default rectangle at the origin with zero size, not a
        // rectangle placed at the touching edge.
        if (!intersects(o))
            return {};
        const double x0 = std::max(minX(), o.minX());
        const double y0 = std::max(minY(), o.minY());
        return { x0, y0, std::min(maxX(), o.maxX()) - x0, std::min(maxY(), o.maxY()) - y0 };
    }
    Rect united(const Rect& o) const
    {
        // An empty operand is ignored rather than stretching the union out to its origin.
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        const double x0 = std::min(minX(), o.minX());
        const double y0 = std::min(minY(), o.minY());
        return { x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0 };
    }
    Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    Rect insetBy(double dx, double dy) const
    {
        // The origin moves even when the size clamps to zero, so heavy insets leave a zero-size
        // rectangle inside the original.
        return { origin.x + dx, origin.y + dy, std::max(0.0, size.width - 2 * dx), std::max(0.0, size.height - 2 * dy) };
    }
    Rect insetBy(const EdgeInsets& i) const
    {
        return { origin.x + i.left, origin.y + i.top, std::max(0.0, size.width - i.left - i.right),
            std::max(0.0, size.height - i.top - i.bottom) };
    }
    // The smallest rectangle on whole pixels at the given scale that covers this one.
    Rect integral(double scale = 1) const
    {
        // Snaps outward in device pixels and converts back to points. At scale 2, minX 0.3 gives
        // floor(0.6) = 0, so 0, and maxX 1.3 gives ceil(2.6) = 3, so 1.5, a width of 1.5.
        const double x0 = std::floor(minX() * scale) / scale;
        const double y0 = std::floor(minY() * scale) / scale;
        return { x0, y0, std::ceil(maxX() * scale) / scale - x0, std::ceil(maxY() * scale) / scale - y0 };
    }
};

} // namespace platform::ui
