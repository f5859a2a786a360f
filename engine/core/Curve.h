#pragma once
// Curve: a designer curve mapping a float to a float through keys (time, value, in and out
// tangents). Between two keys the value follows the cubic Hermite spline given by their values
// and by the out tangent of the left key and the in tangent of the right one (tangents are
// slopes: value per unit of time). Before the first key the curve holds the first value, after
// the last key the last value. An infinite out tangent on the left key, or in tangent on the
// right key, makes that span a step that holds the left value.
//
// JSON form: an array of keys, each either [time, value], [time, value, inTangent, outTangent]
// or {"time": t, "value": v, "inTangent": i, "outTangent": o} (tangents default to 0: flat).
// A tangent may also be the text "Infinity" or "-Infinity". Times must increase.
#include "engine/core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <limits>
#include <vector>

namespace gr {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

class Curve {
public:
    static constexpr float kStepTangent = std::numeric_limits<float>::infinity();

    Curve() = default;
    // Keys are put in time order; of keys with equal times the last one given is kept.
    explicit Curve(std::vector<CurveKey> keys);

    // A straight line from (t0, v0) to (t1, v1), flat beyond.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // The same value everywhere.
    static Curve Constant(float value);
    // Eases from (t0, v0) to (t1, v1) with flat tangents at both ends.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    // The value at `time`. An empty curve gives 0.
    float Evaluate(float time) const;

    // Adds a key (a key at the same time is replaced) and returns its index.
    int AddKey(const CurveKey& key);
    void RemoveKey(int index);
    const std::vector<CurveKey>& Keys() const { return _keys; }
    int KeyCount() const { return static_cast<int>(_keys.size()); }
    bool Empty() const { return _keys.empty(); }
    // Time of the first and last key (0 for an empty curve).
    float FirstTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
    float LastTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

    // Reads the JSON form above. `what` names the value in errors ("pets.json: energy").
    static Result<Curve> FromJson(const nlohmann::json& j, const std::string& what);
    nlohmann::json ToJson() const;

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    std::vector<CurveKey> _keys;
};

}  // namespace gr
