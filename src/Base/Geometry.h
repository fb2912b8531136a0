/*
 * Plain value types for points, sizes and rectangles, compared field by field with exact doubles.
 * A rectangle keeps its width and height as given, even negative ones. The edge getters put the
 * two sides in order, and hit tests and intersections work from those edges rather than from the
 * raw fields.
 */
#pragma once
#include <algorithm>
#include <cmath>

// Plain geometry in points. Which way y grows depends on the space a value lives in (see
// docs/coordinates.md).
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    Rect(Point o, Size s) : x(o.x), y(o.y), width(s.width), height(s.height) {}

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // Written as negated tests so that a NaN extent counts as empty too. A negative extent is
    // empty here, although contains() can still hit it.
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    // Half-open on the far edges, like the platform's hit testing.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    Rect intersected(const Rect& o) const {
        const double x0 = std::max(minX(), o.minX()), x1 = std::min(maxX(), o.maxX());
        const double y0 = std::max(minY(), o.minY()), y1 = std::min(maxY(), o.maxY());
        // Touching edges do not overlap: x from 0 to 10 against 10 to 20 gives x0 = x1 = 10, hence
        // the zero Rect.
        if (x1 <= x0 || y1 <= y0) return Rect{};
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }
    double area() const { return isEmpty() ? 0 : width * height; }

    bool operator==(const Rect&) const = default;
};
