#pragma once
// AnimCurve: one float over time, from keys. Between two keys the value follows a cubic Hermite
// segment built from the keys' tangents (units per second); before the first key and after the
// last one it holds the end value. Linear and stepped curves are Hermite curves with the matching
// tangents, made by the helpers below.
#include <initializer_list>
#include <vector>

namespace gr {

struct AnimKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimCurve {
public:
    enum class Interpolation { Smooth, Linear, Constant };

    AnimCurve() = default;
    // Keys must be in ascending time; tangents are taken as given.
    explicit AnimCurve(std::vector<AnimKey> keys, Interpolation interpolation = Interpolation::Smooth);

    // (time, value) pairs; tangents are filled for the interpolation: Smooth uses the slope
    // between the neighbours (flat at the ends), Linear the slope of each segment, Constant
    // holds each value until the next key.
    static AnimCurve FromPoints(std::initializer_list<std::pair<float, float>> points,
                                Interpolation interpolation = Interpolation::Smooth);
    static AnimCurve Constant(float value) { return FromPoints({{0.0f, value}}); }

    float Evaluate(float time) const;
    bool Empty() const { return _keys.empty(); }
    // Time of the last key (0 for an empty curve).
    float Duration() const { return _keys.empty() ? 0.0f : _keys.back().time; }
    const std::vector<AnimKey>& Keys() const { return _keys; }

private:
    std::vector<AnimKey> _keys;
    Interpolation _interpolation = Interpolation::Smooth;
};

}  // namespace gr
