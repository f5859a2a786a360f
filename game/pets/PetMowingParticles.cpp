/*
 * Turns a strip of marker nodes into a mesh, rebuilt every late tick, whose edges throw up grass
 * particles. Start runs SetUp, which either hands over to a new component on an emitter instance
 * or builds the mesh and ties the particle systems to it. LateUpdate then refills the triangle
 * buffer, and the continuous mode and Burst both take their rate from its triangle count. They
 * share _emissionRate, which reaches the particle systems only through LateUpdate.
 */
#include "game/pets/PetMowingParticles.h"

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassMowingParticles.h"
#include "game/pets/Pet.h"

namespace gr {

FieldData* PetMowingParticles::Field() const {
    // A field given through SetField wins; otherwise the manager is asked on each call, so a
    // change of current field is followed without any notice.
    if (FieldData* f = _field.Get()) return f;
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    return manager ? manager->CurrentField() : nullptr;
}

void PetMowingParticles::SetField(FieldData* field) { _field = Ref<FieldData>(field); }

float PetMowingParticles::ParentScale() const {
    const Node* parent = node().Parent();
    return parent ? parent->LocalScale().x : 1.0f;
}

void PetMowingParticles::Start() {
    if (!_isInitialized) SetUp();
}

void PetMowingParticles::SetUp() {
    ParticleSystem* own = GetComponent<ParticleSystem>();
    // A component without a particle system of its own is a placeholder, unless HandOver created
    // it; _handedOver stops a successor from handing over again.
    if (!own && !_handedOver) {
        HandOver();
        return;
    }
    if (own && !_particles[0]) _particles[0] = Ref<ParticleSystem>(own);
    if (Pet* pet = GetComponentInParent<Pet>(true)) {
        _pet = Ref<Pet>(pet);
        pet->AddMowingParticle(this);
    }
    // Markers passed on by HandOver are kept as they are. Otherwise child order defines the strip,
    // and children that carry a particle system are left out.
    if (_vertexObjects.empty())
        for (auto& child : node().Children())
            if (!child->GetComponent<ParticleSystem>()) _vertexObjects.emplace_back(child.get());
    _vertices.clear();
    _colors.clear();
    for (auto& m : _vertexObjects) {
        // A missing marker still takes a slot, so a vertex index equals its marker index;
        // LateUpdate relies on that. Positions are copied once, so moving a marker later does not
        // reshape the mesh.
        _vertices.push_back(m ? m->LocalPosition() : Vector3(0));
        _colors.push_back(Color(1, 0, 0, 1));
    }
    _mesh = Mesh::Create("GrassParticles");
    _mesh->MarkDynamic();
    _mesh->SetVertices(_vertices);
    _mesh->SetNormals(std::vector<Vector3>(_vertices.size(), Math::kUp));
    _mesh->SetColors(_colors);
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = node().AddComponent<MeshFilter>();
    filter->SetMesh(_mesh);
    _meshFilter = Ref<MeshFilter>(filter);
    trianglesBuffer.reserve(_vertices.size() * 3);
    colorsBuffer.reserve(_vertices.size());
    for (auto& p : _particles)
        if (ParticleSystem* s = p.Get()) {
            s->shape.enabled = true;
            s->shape.shapeType = ParticleShapeType::MeshEdge;
            s->shape.mesh = _mesh;
            s->shape.normalOffset = _normalOffset;
            s->emission.rateOverTime = 0;
        }
    _isInitialized = true;
}

void PetMowingParticles::HandOver() {
    Template* tpl = _particleTemplate.Get();
    if (!tpl)
        if (LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance()) tpl = m->GrassMowingParticle.Get();
    // Set even when no template is found, so Start does not try again; LateUpdate still does
    // nothing then, because _mesh stays null.
    _isInitialized = true;
    if (!tpl) return;  // nothing to emit with: the markers stay, nothing is thrown
    Node* parent = node().Parent();
    Node* instance = GetWorld().Instantiate(*tpl, parent);
    // Under the same parent and with the same local transform, the instance gives the markers'
    // local offsets the same meaning they had here.
    instance->SetLocalPosition(node().LocalPosition());
    instance->SetLocalRotation(node().LocalRotation());
    instance->SetLocalScale(node().LocalScale());
    std::vector<Node*> markers;
    // Copied first because SetParent below changes the child list being walked.
    for (auto& child : node().Children()) markers.push_back(child.get());
    auto* next = instance->AddComponent<PetMowingParticles>();
    next->_normalOffset = _normalOffset;
    next->_particlesPerTriangle = _particlesPerTriangle;
    next->_emissionOnUpdate = _emissionOnUpdate;
    next->_emissionMultiplier = _emissionMultiplier;
    next->_duration = _duration;
    next->_field = _field;
    next->_handedOver = true;
    next->_particles[0] = Ref<ParticleSystem>(instance->GetComponent<ParticleSystem>());
    next->_particles[1] = Ref<ParticleSystem>(instance->ChildCount() > 0 ? instance->Child(0)->GetComponent<ParticleSystem>() : nullptr);
    // The markers move over in their order; the emitters of the template never count as markers.
    for (Node* m : markers) {
        m->SetParent(instance, false);
        next->_vertexObjects.emplace_back(m);
    }
    _successor = Ref<PetMowingParticles>(next);
    // Comes last, once the markers have moved out, so they are not destroyed together with this
    // node.
    GetWorld().Destroy(&node());
}

void PetMowingParticles::OnEnable() {
    if (!_isInitialized) return;
    for (auto& p : _particles)
        if (ParticleSystem* s = p.Get()) s->emission.rateOverTime = 0;
}

void PetMowingParticles::LateUpdate() {
    if (!_isInitialized || !_mesh) return;
    trianglesBuffer.clear();
    colorsBuffer.clear();
    const int n = static_cast<int>(_vertexObjects.size());
    Color c;
    // Each odd marker is the middle of a triangle and neighbours share an end marker: five markers
    // give (1, 2, 0) and (3, 4, 2). With an even count the last marker is unused.
    for (int i = 1; i + 1 < n; i += 2) {
        Node* marker = _vertexObjects[i].Get();
        if (!marker || !GrassMowingParticles::CheckIsClear(Field(), marker->Position(), c, indicesBuffer)) continue;
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i));
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i + 1));
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i - 1));
        colorsBuffer.push_back(c);
        const Color bright(c.r * 1.1f, c.g * 1.1f, c.b * 1.1f, 1.0f);
        // A vertex shared by two kept triangles ends with the later one's colour. Skipped
        // triangles leave the colours of earlier ticks in place.
        _colors[i - 1] = _colors[i] = _colors[i + 1] = bright;
    }
    _mesh->SetTriangles(trianglesBuffer, 0);
    _mesh->SetColors(_colors);
    // At scale 1 and multiplier 1, three live triangles of 20 particles give a rate of 60. In this
    // mode the value replaces whatever a running Burst wrote before it reaches the emitters.
    if (_emissionOnUpdate) _emissionRate = ParentScale() * static_cast<float>(_particlesPerTriangle * LiveTriangles()) * _emissionMultiplier;
    for (auto& p : _particles)
        if (ParticleSystem* s = p.Get()) s->emission.rateOverTime = _emissionRate;
}

void PetMowingParticles::Play() {
    Log::Info("Play called");
    if (!node().ActiveInHierarchy()) return;
    // Two bursts running at once would both write _emissionRate.
    if (_burst) StopRoutine(_burst);
    _burst = StartRoutine(Burst());
}

Routine PetMowingParticles::Burst() {
    // Fixed at the start from the triangles of the latest LateUpdate: three triangles of 20 give
    // 6000 at scale 1 and multiplier 1. Triangles gained or lost during the fade do not change it.
    const float peak = static_cast<float>(LiveTriangles()) * 100.0f * static_cast<float>(_particlesPerTriangle) * ParentScale() * _emissionMultiplier;
    const double start = Time::TimeSinceStart();
    for (;;) {
        co_await EndOfFrame();
        // With a duration of 2, half a second gives 0.25 and so three quarters of the peak. A
        // duration of zero or less ends the burst on the first pass with rate 0.
        const float f = _duration > 0 ? Math::Clamp01(static_cast<float>((Time::TimeSinceStart() - start) / _duration)) : 1.0f;
        _emissionRate = Math::Lerp(peak, 0.0f, f);
        if (f >= 1) break;
    }
    co_await NextFrame();
}

}  // namespace gr
