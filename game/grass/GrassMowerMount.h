#pragma once
// GrassMowerMount: fits the cutting parts to whatever saw the character carries: a cutting
// volume on layer 10 with a GrassMower under the saw's head, and a row of edge markers just
// ahead of it (outside the volume, over grass the mower has not reached yet) for the mowing
// particles. It checks every frame, so a saw that is changed gets its parts again.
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

    // The node the cutting parts go under: the saw head of the character's equipped saw, or
    // the character itself when it carries none.
    static Node* SawHead(CharacterControll& character);
    // Adds the parts under `head` unless they are there.
    void Fit(Node& head);
    Node* Cutter() const { return _cutter.Get(); }

    void Update() override;

private:
    Ref<Node> _head;
    Ref<Node> _cutter;
};

}  // namespace gr
