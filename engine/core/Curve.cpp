/*
 * Stores keys sorted by strictly increasing time and evaluates the cubic between neighbours. The
 * constructor and factories insert through AddKey, which keeps that order, while FromJson demands
 * it of its input. Evaluate relies on it for its binary search and for dividing by the span's
 * length.
 */
#include "engine/core/Curve.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace gr {

// Inserting one by one lets the input be unsorted or repeat a time.
Curve::Curve(std::vector<CurveKey> keys) {
    for (auto& k : keys) AddKey(k);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below.
    if (t1 == t0) return Constant(v1);
    // From (0, 0) to (2, 10) the slope is 5. It goes on the out side of the first key and the in
    // side of the second, which face each other only if t0 is before t1.
    const float slope = (v1 - v0) / (t1 - t0);
    return Curve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

Curve Curve::Constant(float value) { return Curve({{0, value, 0, 0}}); }

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t1 == t0) return Constant(v1);
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float Curve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (!(time > _keys.front().time)) return _keys.front().value;  // also NaN
    // Past this check `time` lies strictly between the first and last key, so the search finds a
    // key that has another before it.
    if (time >= _keys.back().time) return _keys.back().value;
    // First key later than `time`: the span is [it - 1, it].
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k0 = *(it - 1);
    const CurveKey& k1 = *it;
    // Must come before the blend, where an infinite tangent would give infinity or NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Weights of the two values and two tangents. Halfway (s = 0.5) they are 0.5, 0.125, 0.5 and
    // -0.125, so flat keys (0, 0) and (2, 10) give 5 at time 1.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time but s runs from 0 to 1 over the span, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int Curve::AddKey(const CurveKey& key) {
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time, [](const CurveKey& k, float t) { return k.time < t; });
    // Replacing on an equal time keeps times distinct, so no span has zero length.
    if (it != _keys.end() && it->time == key.time) {
        *it = key;
    } else {
        it = _keys.insert(it, key);
    }
    return static_cast<int>(it - _keys.begin());
}

void Curve::RemoveKey(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < KeyCount()) _keys.erase(_keys.begin() + index);
}

namespace {

// A finite number, or for tangents also "Infinity" / "-Infinity".
std::optional<float> ReadNumber(const nlohmann::json& v, bool tangent) {
    if (v.is_number()) {
        double d = v.get<double>();
        // Checked as a double before narrowing: 1e300 is finite but doesn't fit a float, so it is
        // refused.
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
        return std::nullopt;
    }
    if (tangent && v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "Infinity") return Curve::kStepTangent;
        if (s == "-Infinity") return -Curve::kStepTangent;
    }
    return std::nullopt;
}

}  // namespace

Result<Curve> Curve::FromJson(const nlohmann::json& j, const std::string& what) {
    if (!j.is_array()) return Fail(what + ": expected an array of curve keys");
    Curve c;
    static const char* const kFields[] = {"time", "value", "inTangent", "outTangent"};
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        const std::string at = what + "[" + std::to_string(i) + "]";
        // Tangents that aren't given stay 0, which means flat.
        float f[4] = {0, 0, 0, 0};
        if (e.is_array()) {
            if (e.size() != 2 && e.size() != 4)
                return Fail(at + ": expected [time, value] or [time, value, inTangent, outTangent], got " + std::to_string(e.size()) + " numbers");
            for (std::size_t n = 0; n < e.size(); ++n) {
                // Fields 2 and 3 are the tangents, the only ones that may be infinite.
                auto v = ReadNumber(e[n], n >= 2);
                if (!v) return Fail(at + "." + kFields[n] + ": expected a number, got " + e[n].dump());
                f[n] = *v;
            }
        } else if (e.is_object()) {
            for (auto& [name, value] : e.items()) {
                auto field = std::find_if(std::begin(kFields), std::end(kFields), [&](const char* k) { return name == k; });
                if (field == std::end(kFields)) return Fail(at + ": unknown field \"" + name + "\"");
                // The position in kFields is also the slot in `f`, so the two must keep the same
                // order.
                const auto n = static_cast<std::size_t>(field - std::begin(kFields));
                auto v = ReadNumber(value, n >= 2);
                if (!v) return Fail(at + "." + name + ": expected a number, got " + value.dump());
                f[n] = *v;
            }
            // Without this check a missing time or value would pass as 0.
            if (!e.contains("time") || !e.contains("value")) return Fail(at + ": a key needs \"time\" and \"value\"");
        } else {
            return Fail(at + ": expected a key ([time, value, ...] or an object), got " + e.dump());
        }
        // Compared after conversion to float, so two times that differ only in double precision
        // are refused as equal.
        if (!c._keys.empty() && !(f[0] > c._keys.back().time))
            return Fail(at + ".time: " + nlohmann::json(f[0]).dump() + " is not after the previous key's time " +
                        nlohmann::json(c._keys.back().time).dump());
        c._keys.push_back({f[0], f[1], f[2], f[3]});
    }
    return c;
}

nlohmann::json Curve::ToJson() const {
    auto tangent = [](float t) -> nlohmann::json {
        // JSON has no infinite numbers, so they are written as the text ReadNumber accepts.
        if (std::isinf(t)) return t > 0 ? "Infinity" : "-Infinity";
        return t;
    };
    nlohmann::json out = nlohmann::json::array();
    for (auto& k : _keys) out.push_back({k.time, k.value, tangent(k.inTangent), tangent(k.outTangent)});
    return out;
}

}  // namespace gr
