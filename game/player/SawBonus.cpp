/*
 * Spawns saws around the bonus's own position, each of which then flies and removes itself without
 * further control.
 */
#include "game/player/SawBonus.h"

#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace gr {

void SawBonus::Activate() {
    const Template* t = _sawPrefab.Get();
    if (!t) return;
    for (float angle : {0.0f, 120.0f, 240.0f})
        GetWorld().Instantiate(*t, node().Position(), node().Rotation() * Math::AngleAxis(angle, Math::kUp));
}

void FlyingSaw::Update() {
    if (_time > _lifeTime) {
        GetWorld().Destroy(&node());
        return;
    }
    const float dt = Time::DeltaTime();
    // At speed 10 for 10 seconds a saw covers about 100 units and turns about 10 degrees.
    node().SetPosition(node().Position() + node().Forward() * _speed * dt);
    node().Rotate(Math::kUp, _angularSpeed * dt);
    _time += dt;
}

}  // namespace gr
