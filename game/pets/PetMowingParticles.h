#pragma once
// PetMowingParticles: the clippings a pet throws up while it cuts. A row of marker nodes on the
// pet outlines its cutting area; every late tick the triangles of the strip whose middle marker
// stands over uncut grass of the current field are kept, coloured like that grass, and their
// edges are the emission shape of two particle systems. Emission is continuous while the pet's
// mowing switch is on, or a short burst (Play) that fades out.
//
// Placed on the pet with only the markers as children: at start it builds the emitters from the
// level manager's mowing-particle template next to itself, hands the markers over and removes
// itself; the new component registers with the pet.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"

#include <array>
#include <memory>
#include <vector>

namespace gr {

class FieldData;
class Mesh;
class MeshFilter;
class ParticleSystem;
class Pet;

class PetMowingParticles : public Component {
public:
    // After the mowers, before the level manager's late tick.
    static constexpr int kExecutionOrder = -110;
    int ExecutionOrder() const override { return kExecutionOrder; }

    float _normalOffset = 10;
    int _particlesPerTriangle = 20;
    bool _emissionOnUpdate = false;
    float _emissionMultiplier = 1;
    float _duration = 1;
    // The emitters' template; the level manager's GrassMowingParticle when empty.
    Ref<Template> _particleTemplate;

    bool EmissionOnUpdate() const { return _emissionOnUpdate; }
    void SetEmissionOnUpdate(bool v) { _emissionOnUpdate = v; }
    void ResetEmission() { _emissionRate = 0; }
    // A burst: starts at live triangles x 100 x _particlesPerTriangle x scale x multiplier and
    // fades to 0 over _duration.
    void Play();

    float EmissionRate() const { return _emissionRate; }
    int LiveTriangles() const { return static_cast<int>(trianglesBuffer.size() / 3); }
    const std::vector<std::uint32_t>& Triangles() const { return trianglesBuffer; }
    bool IsInitialized() const { return _isInitialized; }
    PetMowingParticles* Successor() const { return _successor.Get(); }
    // The field it reads: the current one unless set (tests).
    void SetField(FieldData* field);

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void SetUp();
    void HandOver();
    FieldData* Field() const;
    float ParentScale() const;
    Routine Burst();

    Ref<Pet> _pet;
    Ref<MeshFilter> _meshFilter;
    std::array<Ref<ParticleSystem>, 2> _particles;
    std::vector<Ref<Node>> _vertexObjects;
    bool _isInitialized = false;
    std::vector<Vector3> _vertices;
    std::vector<Color> _colors;
    float _emissionRate = 0;
    std::vector<std::uint32_t> trianglesBuffer;
    std::vector<Color> colorsBuffer;
    std::array<int, 4> indicesBuffer{};
    std::shared_ptr<Mesh> _mesh;
    RoutineHandle _burst;
    Ref<PetMowingParticles> _successor;
    Ref<FieldData> _field;
    bool _handedOver = false;
};

}  // namespace gr
