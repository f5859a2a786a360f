#pragma once
// GrassMowingParticles: on the saw's particle node. Its edge markers (nodes along the blade's
// leading edge) make a small mesh; every late tick the triangles whose middle marker is over
// uncut grass are kept, coloured like that grass, and two emitters spray clippings from the
// kept triangles' edges at a rate per triangle. The same pass decides whether the character is
// mowing.
//
// The authored node may carry only the markers: set-up then builds the emitters from the
// particle template next to it, hands the markers over explicitly (an emitter child of the
// template never becomes a marker) and removes the authored node.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <array>
#include <memory>
#include <vector>

namespace gr {

class CarHandler;
class CharacterControll;
class FieldData;
class Mesh;
class MeshFilter;
class ParticleSystem;

class GrassMowingParticles : public Component {
public:
    // After the mowers (-120), before the level manager's late tick (-100).
    static constexpr int kExecutionOrder = -110;
    static constexpr float kMovingSpeed = 0.1f;

    float _normalOffset = 10;
    int _particlesPerTriangle = 20;
    // The emitters' template (its own particle system and one on its first child); used when
    // the authored node has no particle system of its own.
    Ref<Template> _particleTemplate;

    int ExecutionOrder() const override { return kExecutionOrder; }

    // The markers, in order; without a call the node's children are taken (children that carry a
    // particle system are never markers).
    void SetMarkers(std::vector<Node*> markers);
    void SetEmitters(ParticleSystem* first, ParticleSystem* second);
    void SetCharacter(CharacterControll* character);
    // The grass-cutter mount's looks, handed the mowing state every late tick; found among the
    // parents at set-up unless given.
    void SetGrassCutter(CarHandler* handler);

    // Uncut grass at the position in the current field: the colour of the first of the four
    // cells around it that holds grass. False (transparent colour) outside the field.
    static bool CheckIsClear(FieldData* field, const Vector3& position, Color& color, std::array<int, 4>& indices);
    bool CheckIsClear(const Vector3& position, Color& color) { return CheckIsClear(Field(), position, color, indicesBuffer); }
    // The field it reads: the level manager's current field unless one is given.
    FieldData* Field() const;
    void SetField(FieldData* field);

    bool IsInitialized() const { return _isInitialized; }
    float Rate() const { return _rate; }
    const std::vector<std::uint32_t>& Triangles() const { return trianglesBuffer; }
    const std::vector<Color>& TriangleColors() const { return colorsBuffer; }
    const std::shared_ptr<Mesh>& EmissionMesh() const { return _mesh; }
    ParticleSystem* Emitter(int i) const;
    // The component that carries on after a hand-over (this one, when none happened).
    GrassMowingParticles* Successor() const { return _successor.Get(); }

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void SetUp();
    void HandOver();
    void CollectMarkers();

    Ref<CharacterControll> _character;
    Ref<CarHandler> _grassCutter;
    Ref<MeshFilter> _meshFilter;
    std::array<Ref<ParticleSystem>, 2> _particles;
    std::vector<Ref<Node>> _vertexObjects;
    bool _markersGiven = false;
    bool _isInitialized = false;
    std::vector<Vector3> _vertices;
    std::vector<Color> _colors;
    std::vector<std::uint32_t> trianglesBuffer;
    std::vector<Color> colorsBuffer;
    std::array<int, 4> indicesBuffer{};
    std::shared_ptr<Mesh> _mesh;
    float _rate = 0;
    Ref<GrassMowingParticles> _successor;
    Ref<FieldData> _field;
};

}  // namespace gr
