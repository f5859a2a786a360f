#pragma once
// AnimatedProperties: what Color and Weight tracks write to when the driven node has a component
// that implements it (the first one on the node is used; without one, colours go to the node's
// renderer's material and weights to its skinned mesh). AnimatedValues below is a plain store of
// the named values for game code to read.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gr {

class AnimatedProperties {
public:
    virtual ~AnimatedProperties() = default;
    // The value before any clip drove it: what blends start from and fall back to.
    virtual Vector4 GetAnimatedProperty(std::string_view name) const = 0;
    virtual void SetAnimatedProperty(std::string_view name, const Vector4& value) = 0;
};

// Named values that clips drive and anyone can read (a colour as RGBA, a weight in x).
class AnimatedValues : public Component, public AnimatedProperties {
public:
    Vector4 GetAnimatedProperty(std::string_view name) const override { return Get(name); }
    void SetAnimatedProperty(std::string_view name, const Vector4& value) override { Set(name, value); }

    // Unknown names read as (0, 0, 0, 0) unless a default was set.
    Vector4 Get(std::string_view name, const Vector4& fallback = Vector4(0)) const {
        for (auto& [n, v] : _values)
            if (n == name) return v;
        return fallback;
    }
    void Set(std::string_view name, const Vector4& value) {
        for (auto& [n, v] : _values)
            if (n == name) { v = value; return; }
        _values.emplace_back(std::string(name), value);
    }

private:
    std::vector<std::pair<std::string, Vector4>> _values;
};

}  // namespace gr
