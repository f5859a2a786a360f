/*
 * Fills animation clips with tracks and events and samples the tracks. A track is driven either by
 * one function of time or by up to four optional curves, one per component, which the curve
 * helpers here can build from (time, value) points. The Add methods return the stored element, so
 * a caller can set further fields on it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace gr {

namespace {
enum class Shape { Smooth, Linear, Stepped };
Curve FromPoints(std::initializer_list<std::pair<float, float>> points, Shape shape) {
    std::vector<CurveKey> keys;
    keys.reserve(points.size());
    for (auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    // Sorting comes first because the slopes below are taken between neighbours in time.
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    const std::size_t n = keys.size();
    auto slope = [&](std::size_t a, std::size_t b) {
        const float dt = keys[b].time - keys[a].time;
        return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        switch (shape) {
            case Shape::Linear:
                keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
                keys[i].outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
                break;
            case Shape::Smooth:
                if (i > 0 && i + 1 < n) keys[i].inTangent = keys[i].outTangent = slope(i - 1, i + 1);
                break;
            case Shape::Stepped:
                // Marks the segment leaving each key as a step; the incoming tangents stay 0.
                keys[i].outTangent = Curve::kStepTangent;
                break;
        }
    }
    return Curve(std::move(keys));
}
}  // namespace

Curve SmoothCurve(std::initializer_list<std::pair<float, float>> p) { return FromPoints(p, Shape::Smooth); }
Curve LinearCurve(std::initializer_list<std::pair<float, float>> p) { return FromPoints(p, Shape::Linear); }
Curve SteppedCurve(std::initializer_list<std::pair<float, float>> p) { return FromPoints(p, Shape::Stepped); }

Vector4 AnimationTrack::Sample(float time, const Vector4& missing) const {
    // A function takes precedence over curves and supplies all four components, so `missing` plays
    // no part. With curves, a component that has none keeps its value from `missing`.
    if (procedural) return procedural(time);
    Vector4 v = missing;
    for (int i = 0; i < 4; ++i)
        if (curves[i]) v[i] = curves[i]->Evaluate(time);
    return v;
}

float AnimationClip::Length() const {
    // An explicit length wins. Otherwise the latest curve key decides; procedural tracks and
    // events add nothing, so a clip made only of functions has length 0 unless it is set.
    if (length > 0) return length;
    float l = 0;
    for (auto& t : tracks)
        for (auto& c : t.curves)
            if (c) l = std::max(l, c->LastTime());
    return l;
}

AnimationTrack& AnimationClip::AddCurves(std::string path, TrackProperty property, std::optional<Curve> x,
                                         std::optional<Curve> y, std::optional<Curve> z, std::optional<Curve> w) {
    // The reference is to the element inside `tracks`, so finish setting it up before adding
    // another track, which may move it.
    AnimationTrack& t = tracks.emplace_back();
    t.path = std::move(path);
    t.property = property;
    t.curves = {std::move(x), std::move(y), std::move(z), std::move(w)};
    return t;
}

AnimationTrack& AnimationClip::AddProcedural(std::string path, TrackProperty property, std::function<Vector4(float)> f) {
    AnimationTrack& t = tracks.emplace_back();
    t.path = std::move(path);
    t.property = property;
    // The function gets the time as passed to Sample, not progress; a caller that wants 0..1
    // divides by the length itself.
    t.procedural = std::move(f);
    return t;
}

AnimationTrack& AnimationClip::AddNamed(std::string path, TrackProperty property, std::string propertyName,
                                        std::function<Vector4(float)> f) {
    AnimationTrack& t = AddProcedural(std::move(path), property, std::move(f));
    t.propertyName = std::move(propertyName);
    return t;
}

AnimationEvent& AnimationClip::AddEvent(float time, std::string functionName) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(functionName);
    // Keeps `events` in time order, which the binary search itself depends on. An equal time goes
    // after those already there: adding 0.1 to 0.1, 0.65 puts it second.
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& ev) { return t < ev.time; });
    return *events.insert(it, std::move(e));
}

}  // namespace gr
