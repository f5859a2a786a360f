#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace gr {

Vector4 AnimationTrack::Sample(float time, const Vector4& rest) const {
    if (procedural) return procedural(time);
    Vector4 v = rest;
    for (int i = 0; i < 4; ++i)
        if (curves[i]) v[i] = curves[i]->Evaluate(time);
    return v;
}

float AnimationClip::Length() const {
    if (length > 0) return length;
    float l = 0;
    for (auto& t : tracks)
        for (auto& c : t.curves)
            if (c) l = std::max(l, c->Duration());
    return l;
}

AnimationTrack& AnimationClip::AddCurves(std::string path, TrackProperty property, std::optional<AnimCurve> x,
                                         std::optional<AnimCurve> y, std::optional<AnimCurve> z,
                                         std::optional<AnimCurve> w) {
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
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& ev) { return t < ev.time; });
    return *events.insert(it, std::move(e));
}

}  // namespace gr
