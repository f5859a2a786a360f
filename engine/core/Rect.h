#pragma once
// Rect: an axis-aligned rectangle, x and y at its minimum corner (bottom-left on screen).
#include "engine/core/Math.h"

#include <algorithm>

namespace gr {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(Vector2 mn, Vector2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Inclusive of the min edges, exclusive of the max edges, so two rectangles that touch
    // never both contain a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool Overlaps(const Rect& o) const { return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y; }
    // The overlap of two rectangles (empty, with zero size, when they do not overlap).
    Rect Intersect(const Rect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace gr
