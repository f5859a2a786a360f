#pragma once
// GrassMowerMount: fits the cutting parts to whatever saw the character carries: a cutting
// volume on layer 10 with a GrassMower under the saw's head, and a row of edge markers just
// ahead of it (outside the volume, over grass the mower has not reached yet) for the mowing
// particles. It checks every frame, so a saw that is changed gets its parts again.
//
// The ride-on mower carries its own parts, as wide as its deck: the saw is put away while the
// character rides, and the mounted player mows with the mower.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

namespace gr {

class CharacterControll;

class GrassMowerMount : public Component {
public:
    float _cutRadius = 1.0f;
    int _markers = 7;
    float _markerAhead = 0.3f;   // beyond the cutting edge
    Ref<Template> _particleTemplate;
    // Handed to the mowing particles: clippings start just above the edge, densely.
    float _normalOffset = 0.05f;
    int _particlesPerTriangle = 45;
    // The ride-on mower's cutting disc: its radius (half the mower's width) and its centre in
    // the mower's space.
    float _mountCutRadius = 0.75f;
    Vector3 _mountCutterCentre{0, 0, 0.3f};

    // The node the cutting parts go under: the saw head of the character's equipped saw, or
    // the character itself when it carries none.
    static Node* SawHead(CharacterControll& character);
    // Adds the parts under `head` unless they are there.
    void Fit(Node& head);
    // Adds the ride-on mower's parts under `mount` unless they are there.
    void FitMount(Node& mount);
    Node* Cutter() const { return _cutter.Get(); }
    Node* MountCutter() const { return _mountCutter.Get(); }

    void Update() override;

private:
    Ref<Node> _head;
    Ref<Node> _cutter;
    Ref<Node> _mountCutter;

    Node* AddParts(Node& parent, float radius, const Vector3& centre);
};

}  // namespace gr
