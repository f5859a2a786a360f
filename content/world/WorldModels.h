#pragma once
// The world's people and vehicles, made of primitives.
#include "engine/anim/Animator.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"

namespace gr {
class Node;
}

namespace gr::content::world {

struct PersonLook {
    Color skin = Colors::FromHex(0xf2c29b);
    Color shirt = Colors::FromHex(0x4f8fd8);
    Color pants = Colors::FromHex(0x3b4a5c);
    Color hair = Colors::FromHex(0x4a3426);
    Color shoes = Colors::FromHex(0x2b2f33);
    float girth = 1.0f;     // the bystander who greets is a round one
    bool skirt = false;     // a dress instead of trousers
    bool cap = false;
};

// A person on the humanoid skeleton under `root` (feet at its height, facing +z), with an
// Animator on `root` that plays `controller`.
Animator* BuildPerson(Node& root, const PersonLook& look, AnimatorController* controller);

struct CarLook {
    MaterialPtr body;  // the paint (shared by cars whose colour the scheduler changes)
    float length = 4.0f;
    float height = 1.0f;
    bool van = false;
};
// A car under `root`, facing +z: "Body" (chassis, cabin, windows, lamps) and four wheels.
Node* BuildCar(Node& root, const CarLook& look);

// The hay truck under `root`, facing +z: cab with its "Door" hinge, a flat bed of bales, wheels.
Node* BuildHayTruckModel(Node& root, Node** doorHinge);

MaterialPtr Paint(const Color& c);

}  // namespace gr::content::world
