/*
 * Turns a row of marker nodes into a particle-emitting mesh and works out whether the character is
 * mowing. A node with its own particle system builds the mesh and hooks the emitters to it; a node
 * without one passes its markers to a new component on a template instance, which does its own
 * set-up. Each late tick then tests markers against the field's cells, picks the mesh's triangles
 * and sets the emission rate. Markers, vertices and vertex colours share one index.
 */
#include "game/grass/GrassMowingParticles.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/player/CharacterControll.h"
#include "game/world/CarHandler.h"

#include <utility>

namespace gr {

// Call this before set-up, which sizes the vertex and colour lists once; LateUpdate indexes them
// by marker. Even an empty list counts as given, so the children are then not collected.
void GrassMowingParticles::SetMarkers(std::vector<Node*> markers) {
    _vertexObjects.clear();
    for (Node* m : markers)
        if (m) _vertexObjects.emplace_back(m);
    _markersGiven = true;
}

ParticleSystem* GrassMowingParticles::Emitter(int i) const { return _particles[i].Get(); }

void GrassMowingParticles::SetEmitters(ParticleSystem* first, ParticleSystem* second) {
    _particles[0] = Ref<ParticleSystem>(first);
    _particles[1] = Ref<ParticleSystem>(second);
}

void GrassMowingParticles::CollectMarkers() {
    if (_markersGiven) return;
    _vertexObjects.clear();
    for (auto& child : node().Children())
        if (!child->GetComponent<ParticleSystem>()) _vertexObjects.emplace_back(child.get());
}

FieldData* GrassMowingParticles::Field() const {
    if (FieldData* f = _field.Get()) return f;
    LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
    return manager ? manager->CurrentField() : nullptr;
}

void GrassMowingParticles::SetCharacter(CharacterControll* character) { _character = Ref<CharacterControll>(character); }
void GrassMowingParticles::SetGrassCutter(CarHandler* handler) { _grassCutter = Ref<CarHandler>(handler); }

void GrassMowingParticles::SetField(FieldData* field) { _field = Ref<FieldData>(field); }

// Returns true for uncut grass, despite the name. A cell holds grass while its w is above 0; with
// w values 0, 0, 0.8 and 1 the third cell supplies the colour and the fourth is not read.
bool GrassMowingParticles::CheckIsClear(FieldData* field, const Vector3& position, Color& color, std::array<int, 4>& indices) {
    color = Color(0, 0, 0, 0);
    if (!field) return false;
    if (!field->Params.GetIndicesClosestTo(position, indices)) return false;
    for (int index : indices) {
        const CellColor& c = std::as_const(field->Params.grassColors)[index];
        if (c.w > 0.0f) {
            color = Color(c.x, c.y, c.z, c.w);
            return true;
        }
    }
    return false;
}

void GrassMowingParticles::Start() {
    if (!_isInitialized) SetUp();
}

void GrassMowingParticles::SetUp() {
    if (ParticleSystem* own = GetComponent<ParticleSystem>()) {
        if (!_particles[0]) _particles[0] = Ref<ParticleSystem>(own);
        if (!_character) _character = Ref<CharacterControll>(GetComponentInParent<CharacterControll>());
        if (!_grassCutter) _grassCutter = Ref<CarHandler>(GetComponentInParent<CarHandler>(true));
        CollectMarkers();
        _vertices.clear();
        _colors.clear();
        // A marker that is gone still gets a vertex, at the origin, so that the markers after it
        // keep their index.
        for (auto& m : _vertexObjects) {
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
        for (auto& p : _particles) {
            ParticleSystem* s = p.Get();
            if (!s) continue;
            s->shape.enabled = true;
            s->shape.shapeType = ParticleShapeType::MeshEdge;
            s->shape.mesh = _mesh;
            s->shape.normalOffset = _normalOffset;
            s->emission.rateOverTime = 0;
        }
        _isInitialized = true;
        return;
    }
    HandOver();
}

void GrassMowingParticles::HandOver() {
    Template* tpl = _particleTemplate.Get();
    Node* parent = node().Parent();
    if (!tpl) {
        _isInitialized = true;  // nothing to emit with; the node keeps its markers
        return;
    }
    Node* instance = GetWorld().Instantiate(*tpl, parent);
    instance->SetLocalPosition(node().LocalPosition());
    instance->SetLocalRotation(node().LocalRotation());
    instance->SetLocalScale(node().LocalScale());
    ParticleSystem* first = instance->GetComponent<ParticleSystem>();
    // Read before the markers move in, while the first child is still the template's own.
    ParticleSystem* second = instance->ChildCount() > 0 ? instance->Child(0)->GetComponent<ParticleSystem>() : nullptr;
    CollectMarkers();
    std::vector<Node*> markers;
    for (auto& m : _vertexObjects)
        if (Node* n = m.Get()) {
            // The markers must leave this node before it is destroyed below. The instance has the
            // same parent and local transform, so they stay in the same place.
            n->SetParent(instance, false);
            markers.push_back(n);
        }
    // The new component's set-up reads these values, so they are filled in before its Start. The
    // template is not passed on, so a hand-over cannot repeat without end.
    auto* next = instance->AddComponent<GrassMowingParticles>();
    next->_normalOffset = _normalOffset;
    next->_particlesPerTriangle = _particlesPerTriangle;
    next->_character = _character;
    next->_grassCutter = _grassCutter;
    next->_field = _field;
    next->SetEmitters(first, second);
    next->SetMarkers(std::move(markers));
    _successor = Ref<GrassMowingParticles>(next);
    _isInitialized = true;
    GetWorld().Destroy(&node());
}

// Keeps the emitters from resuming at the rate they had when disabled; the next late tick sets a
// fresh one.
void GrassMowingParticles::OnEnable() {
    if (!_isInitialized) return;
    for (auto& p : _particles)
        if (ParticleSystem* s = p.Get()) s->emission.rateOverTime = 0;
}

void GrassMowingParticles::LateUpdate() {
    // Set-up also counts as done when there was no template; _mesh is null then and there is
    // nothing to update.
    if (!_isInitialized || !_mesh) return;
    trianglesBuffer.clear();
    colorsBuffer.clear();
    const int n = static_cast<int>(_vertexObjects.size());
    Color c;
    // Neighbouring triangles share an end marker: seven markers give (1, 2, 0), (3, 4, 2) and (5,
    // 6, 4). Only the odd middle marker is tested, and with an even count the last marker belongs
    // to no triangle.
    for (int i = 1; i + 1 < n; i += 2) {
        Node* marker = _vertexObjects[i].Get();
        if (!marker || !CheckIsClear(marker->Position(), c)) continue;
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i));
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i + 1));
        trianglesBuffer.push_back(static_cast<std::uint32_t>(i - 1));
        colorsBuffer.push_back(c);
        const Color bright(c.r * 1.1f, c.g * 1.1f, c.b * 1.1f, 1.0f);
        _colors[i - 1] = _colors[i] = _colors[i + 1] = bright;
    }
    _mesh->SetTriangles(trianglesBuffer, 0);
    _mesh->SetColors(_colors);

    const Node* parent = node().Parent();
    const float scale = parent ? parent->LocalScale().x : 1.0f;
    // With three kept triangles, 45 particles per triangle and a parent scale of 1, the rate is
    // 135.
    float rate = scale * static_cast<float>(_particlesPerTriangle) * static_cast<float>(trianglesBuffer.size() / 3);
    // A character no faster than kMovingSpeed is not mowing, even over grass, and emits nothing.
    // This comes before the cutter block, which reads IsMowing; without a character the rate alone
    // decides there.
    if (CharacterControll* character = _character.Get()) {
        character->IsMowing = false;
        if (character->Speed() > kMovingSpeed) character->IsMowing = rate > 0;
        else rate = 0;
    }
    if (CarHandler* cutter = _grassCutter.Get()) {
        const CharacterControll* character = _character.Get();
        cutter->UpdateParticles(character ? character->IsMowing : rate > 0, colorsBuffer);
    }
    _rate = rate;
    for (auto& p : _particles)
        if (ParticleSystem* s = p.Get()) s->emission.rateOverTime = rate;
}

}  // namespace gr
