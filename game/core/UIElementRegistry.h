#pragma once
// Named user-interface rectangles that game code aims at (the currency counters). An element
// registers its scene object's name with a rectangle before the first frame tick; a lookup by
// name gives that rectangle, or an empty one when the name is not registered or its owner is
// gone. The rectangle is read live, so a counter that moves is found where it is now.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace gr {

class UIRect {
public:
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    using Corners = std::array<Vector3, 4>;

    UIRect() = default;
    UIRect(Object* owner, std::function<Corners()> corners) : _owner(owner), _corners(std::move(corners)) {}

    explicit operator bool() const { return _owner && _corners; }
    Corners WorldCorners() const { return *this ? _corners() : Corners{}; }
    Object* Owner() const { return _owner.Get(); }

private:
    Ref<Object> _owner;
    std::function<Corners()> _corners;
};

class UIElementRegistry {
public:
    // Replaces what was registered under the name.
    static void Register(const std::string& name, UIRect rect);
    // Removes the name if `owner` registered it (a later registration by another owner stays).
    static void Unregister(const std::string& name, const Object* owner);
    static UIRect Find(std::string_view name);
    static void ResetForTesting();
};

}  // namespace gr
