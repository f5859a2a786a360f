/*
 * Turns the body away from the collider that has been in its list longest and eases it back in
 * line when there is none near. The trigger callbacks maintain the list; LateUpdate reads its
 * front and blends the local rotation towards a target.
 */
#include "game/player/AvoidNpc.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "game/player/CharacterControll.h"

#include <algorithm>

namespace gr {

void AvoidNpc::OnTriggerEnter(Collider& other) { _colliders.push_back(Ref<Collider>(&other)); }

void AvoidNpc::OnTriggerExit(Collider& other) {
    auto it = std::find_if(_colliders.begin(), _colliders.end(), [&](const Ref<Collider>& c) { return c.Get() == &other; });
    // The collider may already be gone from the list, because LateUpdate can clear it.
    if (it != _colliders.end()) _colliders.erase(it);
}

void AvoidNpc::LateUpdate() {
    const float dt = Time::DeltaTime();
    const Quaternion straight = Math::kIdentity;
    Collider* first = _colliders.empty() ? nullptr : _colliders.front().Get();
    if (first && first->node().ActiveInHierarchy() && node().ChildCount() > 0) {
        const Node* character = node().Parent() ? node().Parent() : &node();
        const float h = character->Position().y;
        Vector3 c = node().Child(0)->Position();
        Vector3 n = first->node().Position();
        // Both points are put at the character's height, so distance and direction are purely
        // horizontal.
        c.y = h;
        n.y = h;
        if (Math::Distance(c, n) < 5.0f) {
            // Both at one point: no side to turn away to.
            const Vector3 u = Math::SafeNormalize(c - n);
            // The aim point lies 4.9 from the other character, on the body's side: with that
            // character at x 0 and the child at x 2, it is x 4.9.
            const Vector3 q = n + 4.9f * u;
            const Vector3 toQ = q - character->Position();
            const Quaternion wanted = Math::IsNearlyZero(toQ) ? straight : Math::FromToRotation(character->Forward(), toQ);
            node().SetLocalRotation(Math::Nlerp(node().LocalRotation(), wanted, dt * _speed * 10.0f));
        } else {
            node().SetLocalRotation(Math::Nlerp(node().LocalRotation(), straight, dt * _speed));
        }
        return;
    }
    node().SetLocalRotation(Math::Nlerp(node().LocalRotation(), straight, dt * _speed));
    _colliders.clear();
}

}  // namespace gr
