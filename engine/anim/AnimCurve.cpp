/*
 * Builds keyed float curves and reads values from them. Both ways of making a curve from keys end
 * in the constructor, which sorts them; FromPoints also sorts beforehand, because its tangents
 * come from neighbouring keys. Evaluate relies on that order to find the segment by binary search.
 */
#include "engine/anim/AnimCurve.h"

#include <algorithm>

namespace gr {

AnimCurve::AnimCurve(std::vector<AnimKey> keys, Interpolation interpolation)
    : _keys(std::move(keys)), _interpolation(interpolation) {
    std::stable_sort(_keys.begin(), _keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
}

AnimCurve AnimCurve::FromPoints(std::initializer_list<std::pair<float, float>> points, Interpolation interpolation) {
    std::vector<AnimKey> keys;
    keys.reserve(points.size());
    for (auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    std::stable_sort(keys.begin(), keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto slope = [&](std::size_t a, std::size_t b) {
            float dt = keys[b].time - keys[a].time;
            // Two keys at the same time give slope 0 instead of a division by zero.
            return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
        };
        if (interpolation == Interpolation::Linear) {
            keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
            keys[i].outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
        } else if (interpolation == Interpolation::Smooth && i > 0 && i + 1 < n) {
            // Points (0, 0), (1, 2), (2, 2) give the middle key the tangent (2 - 0) / 2 = 1.
            keys[i].inTangent = keys[i].outTangent = slope(i - 1, i + 1);
        }
    }
    return AnimCurve(std::move(keys), interpolation);
}

float AnimCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // First key later than `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
    // The early returns keep `it` off both ends, so both keys exist. Of several keys at one time,
    // `a` is the last, which makes a jump there.
    const AnimKey& a = *(it - 1);
    const AnimKey& b = *it;
    if (_interpolation == Interpolation::Constant) return a.value;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are per unit of time while s runs 0..1, hence the dt factor. Linear keys (0, 0) and
    // (2, 4) at time 1 give 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace gr
