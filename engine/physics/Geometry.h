/*
 * Finds nearest points on segments and boxes, and where a ray first enters a sphere, an oriented
 * box or a capsule. The functions keep no state; the ray tests write t and normal just before
 * returning true, so a miss leaves the caller's values alone. Directions must have unit length,
 * because the sphere test drops the quadratic's leading term and t is then a distance. RayCapsule
 * builds on the others: ClosestOnSegment rejects inside starts and gives the normal, and RaySphere
 * handles both end caps.
 */
#pragma once
// Exact tests on the primitive shapes the colliders and queries use, in world space. Internal to
// engine/physics.
#include "engine/core/Math.h"

#include <cmath>

namespace gr::geom {

// Compared with squared quantities, so as a squared length it means about 1e-4 units.
inline constexpr float kParallel = 1e-8f;

// Point of segment a..b nearest to p.
inline Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment this short counts as a point, which also keeps the division below away from zero.
    if (len2 < kParallel) return a;
    float t = Math::Clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Nearest points of segments p1..q1 and p2..q2 (c1 on the first, c2 on the second).
inline void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                  Vector3& c1, Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s, t;
    if (a <= kParallel && e <= kParallel) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kParallel) {
        s = 0;
        t = Math::Clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kParallel) {
            t = 0;
            s = Math::Clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments make denom vanish; many pairs are then equally near, and s = 0
            // picks one of them.
            s = denom > kParallel ? Math::Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // With s known, t is the nearest point on the second line. If it falls outside 0..1 it
            // is clamped and s must be solved again for that end, or c1 would match a point beyond
            // the segment. For (0,0,0)..(4,0,0) and (1,1,0)..(1,3,0), t is -0.5, becomes 0, and s
            // = 4/16 = 0.25, giving c1 = (1,0,0) and c2 = (1,1,0).
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Math::Clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = Math::Clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Box given by centre, rotation and half extents.
inline Vector3 ClosestOnBox(const Vector3& c, const Quaternion& r, const Vector3& he, const Vector3& p) {
    // In the box's own frame the nearest point is a per-axis clamp; a point inside comes back as
    // itself.
    Vector3 local = glm::inverse(r) * (p - c);
    return c + r * glm::clamp(local, -he, he);
}

// Ray (unit direction) against a sphere; a ray starting inside reports nothing.
inline bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float radius, float maxT, float& t,
                      Vector3& normal) {
    Vector3 m = o - c;
    float cc = glm::dot(m, m) - radius * radius;
    if (cc <= 0) return false;
    float b = glm::dot(m, d);
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The start is outside, so the smaller root is the entry. From 5 units away, aimed at the
    // centre of a unit sphere, b = -5, cc = 24 and disc = 1, so hit = 4.
    float hit = -b - std::sqrt(disc);
    if (hit < 0) hit = 0;
    if (hit > maxT) return false;
    t = hit;
    normal = Math::SafeNormalize(o + d * hit - c);
    return true;
}

// Ray against an oriented box (slabs in the box's frame); starting inside reports nothing.
inline bool RayBox(const Vector3& o, const Vector3& d, const Vector3& c, const Quaternion& r, const Vector3& he,
                   float maxT, float& t, Vector3& normal) {
    Quaternion inv = glm::inverse(r);
    Vector3 lo = inv * (o - c), ld = inv * d;
    if (std::abs(lo.x) <= he.x && std::abs(lo.y) <= he.y && std::abs(lo.z) <= he.z) return false;
    float tmin = 0, tmax = maxT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab never crosses its faces: it misses if it starts outside the
        // slab, otherwise the slab sets no limit.
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -he[i] || lo[i] > he[i]) return false;
            continue;
        }
        float inv_d = 1.0f / ld[i];
        float t1 = (-he[i] - lo[i]) * inv_d, t2 = (he[i] - lo[i]) * inv_d;
        float s = -1;
        // Entry is through the negative face unless the ray runs down the axis. From x = 5 with
        // direction -1 and half extent 1, t1 = 6 and t2 = 4; the swap makes 4 the entry and the
        // normal +x.
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;
    t = tmin;
    Vector3 n(0);
    n[axis] = sign;
    normal = r * n;
    return true;
}

// Ray against a capsule around segment a..b; starting inside reports nothing.
inline bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float radius,
                       float maxT, float& t, Vector3& normal) {
    if (Math::SqrMagnitude(o - ClosestOnSegment(a, b, o)) <= radius * radius) return false;
    float best = maxT;
    bool found = false;
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 > kParallel) {
        // Infinite cylinder, then keep hits between the caps.
        Vector3 axis = ab / std::sqrt(len2);
        Vector3 m = o - a;
        // Dropping the parts along the axis turns the cylinder into a circle in a plane. When A is
        // near zero the ray runs along the axis and can enter only through a cap.
        Vector3 dp = d - axis * glm::dot(d, axis);
        Vector3 mp = m - axis * glm::dot(m, axis);
        float A = glm::dot(dp, dp), B = glm::dot(mp, dp), C = glm::dot(mp, mp) - radius * radius;
        if (A > kParallel) {
            float disc = B * B - A * C;
            if (disc >= 0) {
                float hit = (-B - std::sqrt(disc)) / A;
                if (hit >= 0 && hit <= best) {
                    float along = glm::dot(m + d * hit, axis);
                    // Comparing squares tests along against the segment length without another
                    // root.
                    if (along >= 0 && along * along <= len2) {
                        best = hit;
                        found = true;
                    }
                }
            }
        }
    }
    float ts;
    Vector3 ns;
    if (RaySphere(o, d, a, radius, best, ts, ns) && (!found || ts < best)) {
        best = ts;
        found = true;
    }
    if (RaySphere(o, d, b, radius, best, ts, ns) && (!found || ts < best)) {
        best = ts;
        found = true;
    }
    if (!found) return false;
    t = best;
    Vector3 p = o + d * t;
    normal = Math::SafeNormalize(p - ClosestOnSegment(a, b, p));
    return true;
}

}  // namespace gr::geom
