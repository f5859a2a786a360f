#pragma once
// An axis-aligned box in world space, given by its corners.
#include "engine/core/Math.h"

#include <algorithm>

namespace gr {

struct Bounds {
    Vector3 min{0};
    Vector3 max{0};

    static Bounds FromCenterSize(const Vector3& center, const Vector3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    // The point of the box nearest to `p` (p itself when inside).
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, min, max); }
    void Encapsulate(const Vector3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

}  // namespace gr
