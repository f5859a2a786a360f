/*
 * Carries particles from birth to a drawable mesh. Systems and force fields enrol with the world's
 * ParticleSystemManager while enabled, and the manager steps each active system once per
 * AfterLateUpdate. Simulate first ages, moves and removes the live particles, then tests triggers,
 * and only then emits, so newborn particles are not moved until the next step. Play and Stop
 * mostly set flags and counters that the next Simulate acts on. Particles are kept in simulation
 * space, world or node local, so force fields and triggers get converted positions. PrepareDraw
 * rebuilds the quads from whatever is alive.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/particles/ParticleTrigger.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace gr {

// --- Gradient -------------------------------------------------------------------------------

Color Gradient::Evaluate(float t) const {
    // Keys must be sorted by time, as the first key at or after t ends the search. With keys at 0,
    // 0.5 and 1, t = 0.75 blends the last two half and half. Times outside the keys take the
    // nearest end colour. Two keys at one time make a hard step: the earlier holds up to that
    // time, the later applies after it.
    if (keys.empty()) return Colors::kWhite;
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const float span = keys[i].first - keys[i - 1].first;
            const float f = span > 0 ? (t - keys[i - 1].first) / span : 1.0f;
            return Color::LerpUnclamped(keys[i - 1].second, keys[i].second, f);
        }
    return keys.back().second;
}

Gradient Gradient::FadeOut(float fadeStart) {
    Gradient g;
    // Alpha stays 1 until fadeStart, then falls linearly: with 0.6, a particle at 0.8 of its life
    // has alpha 0.5.
    g.keys = {{0.0f, Colors::kWhite}, {fadeStart, Colors::kWhite}, {1.0f, Color(1, 1, 1, 0)}};
    return g;
}

// --- ParticleSystem -------------------------------------------------------------------------

ParticleSystem::ParticleSystem() : _mesh(Mesh::Create("Particles")), _random(Random::Global().NextU64()) {
    // PrepareDraw rewrites this mesh's contents each time it runs.
    _mesh->MarkDynamic();
}

TexturePtr ParticleSystem::DefaultTexture() {
    // Built on the first call and shared by every system that uses the default material.
    static TexturePtr tex = [] {
        const int n = 64;
        auto t = Texture2D::Create(n, n);
        t->name = "ParticleDisc";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres mapped to -1..1 across the disc, so column 0 of 64 lands at about
                // -0.984.
                const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                // The argument reaches 1 at d = 0.65 and 0 at d = 1, so the inner part is opaque
                // and only the outer 35% of the radius fades.
                const float a = Math::SmoothStep01((1.0f - d) / 0.35f);
                t->SetPixel(x, y, Color(1, 1, 1, a));
            }
        t->SetWrap(WrapMode::Clamp);
        t->Apply();
        return t;
    }();
    return tex;
}

void ParticleSystem::Awake() {
    if (_materials.empty()) {
        auto m = Material::Create("particles");
        m->SetMainTexture(DefaultTexture());
        SetSharedMaterial(m);
    }
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    GetWorld().System<ParticleSystemManager>().Add(this);
    // Only this system starts here; a child system starts from its own OnEnable and its own
    // playOnAwake.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    if (auto* m = GetWorld().GetSystem<ParticleSystemManager>()) m->Remove(this);
}

template <class F> void ParticleSystem::ForEachWithChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(this);
        return;
    }
    // One list per thread, kept between calls (a passer-by stops its dust each time it comes
    // back); it is taken out while in use, so that a nested call would make its own.
    thread_local std::vector<ParticleSystem*> t_systems;
    std::vector<ParticleSystem*> systems = std::move(t_systems);
    systems.clear();
    GetNode()->CollectInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* s : systems) f(s);
    systems.clear();
    // Goes back empty but with its capacity, so no system pointers linger between calls.
    t_systems = std::move(systems);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachWithChildren(withChildren, [](ParticleSystem* s) {
        // Playing a system that already emits changes nothing. One that was stopped but still has
        // live particles restarts its clock and bursts and keeps those particles.
        if (s->_playing && s->_emitting) return;
        s->_playing = true;
        s->_emitting = true;
        s->_time = 0;
        s->_totalTime = 0;
        s->_rateAccumulator = 0;
        s->_distanceAccumulator = 0;
        s->_burstCyclesDone.assign(s->emission.bursts.size(), 0);
        // Without this, emission over distance would count the ground covered since the previous
        // run as one long move.
        s->_hasLastPosition = false;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachWithChildren(withChildren, [clear](ParticleSystem* s) {
        // Without `clear`, the live particles play out their lifetimes and Simulate drops _playing
        // once the last is gone.
        s->_emitting = false;
        if (clear) {
            s->_particles.clear();
            s->_playing = false;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachWithChildren(withChildren, [](ParticleSystem* s) { s->_particles.clear(); });
}

Matrix4 ParticleSystem::DrawMatrix() const {
    return main.simulationSpace == ParticleSimulationSpace::World ? Matrix4(1.0f) : GetNode()->LocalToWorld();
}

void ParticleSystem::SampleShape(Vector3& p, Vector3& dir, Color& tint) {
    tint = Colors::kWhite;
    if (!shape.enabled) {
        p = Vector3(0);
        dir = Math::kForward;
        return;
    }
    Random& r = _random;
    switch (shape.shapeType) {
        case ParticleShapeType::Point:
            p = Vector3(0);
            dir = r.OnUnitSphere();
            break;
        case ParticleShapeType::Sphere: {
            dir = r.OnUnitSphere();
            const float inner = 1.0f - Math::Clamp01(shape.radiusThickness);
            // The cube root spreads births evenly through a full ball, since volume grows with the
            // cube of the radius: a draw of 0.125 gives half the radius. A radiusThickness of 1
            // uses the whole ball, 0 only its surface.
            p = dir * shape.radius * (inner + (1.0f - inner) * std::cbrt(r.Value()));
            break;
        }
        case ParticleShapeType::Box:
            p = Vector3(r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f)) * shape.boxSize;
            dir = Math::kForward;
            break;
        case ParticleShapeType::Cone: {
            const Vector2 c = r.InsideUnitCircle();
            const float inner = 1.0f - Math::Clamp01(shape.radiusThickness);
            const float len = glm::length(c);
            // A sample at the very centre has no direction; the zero vector avoids a division by
            // zero and sends that particle straight along the axis.
            const Vector2 unit = len > 1e-6f ? c / len : Vector2(0);
            const float frac = inner + (1.0f - inner) * len;
            p = Vector3(unit * frac * shape.radius, 0.0f);
            // The clamp keeps the tangent finite, as it grows without bound towards 90 degrees.
            const float t = std::tan(Math::Clamp(shape.angle, 0.0f, 89.0f) * Math::kDeg2Rad);
            // The lean grows with distance from the axis: at a 45 degree angle, a particle born at
            // the rim leaves at 45 degrees, one born halfway out at about 27.
            dir = Math::SafeNormalize(Vector3(unit * frac * t, 1.0f));
            break;
        }
        case ParticleShapeType::MeshEdge:
        case ParticleShapeType::MeshVertex: {
            const Mesh* m = shape.mesh.get();
            if (!m || m->VertexCount() == 0) {
                p = Vector3(0);
                dir = Math::kUp;
                break;
            }
            const auto& v = m->Vertices();
            const auto& n = m->Normals();
            const auto& col = m->Colors();
            // Meshes may carry fewer normals or colours than vertices; the gaps read as up and
            // white.
            auto normalOf = [&](std::uint32_t i) { return i < n.size() ? n[i] : Math::kUp; };
            auto colourOf = [&](std::uint32_t i) { return i < col.size() ? col[i] : Colors::kWhite; };
            Vector3 normal;
            Color c;
            if (shape.shapeType == ParticleShapeType::MeshVertex) {
                const auto i = static_cast<std::uint32_t>(r.Range(0, m->VertexCount()));
                p = v[i];
                normal = normalOf(i);
                c = colourOf(i);
            } else {
                // The edges of the mesh's triangles as they are now (the mesh may change per frame).
                _edges.clear();
                for (int s = 0; s < m->SubMeshCount(); ++s) {
                    const auto& t = m->GetTriangles(s);
                    // An incomplete triple at the end of the list is ignored. An edge shared by
                    // two triangles is listed twice, and the pick below is by entry and not by
                    // length, so shared edges are chosen more often and short edges get as many
                    // particles as long ones.
                    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
                        _edges.push_back({t[k], t[k + 1]});
                        _edges.push_back({t[k + 1], t[k + 2]});
                        _edges.push_back({t[k + 2], t[k]});
                    }
                }
                // A mesh with vertices but no triangles has no edges, so a vertex is used instead.
                if (_edges.empty()) {
                    const auto i = static_cast<std::uint32_t>(r.Range(0, m->VertexCount()));
                    p = v[i];
                    normal = normalOf(i);
                    c = colourOf(i);
                } else {
                    const auto& e = _edges[static_cast<std::size_t>(r.Range(0, static_cast<int>(_edges.size())))];
                    const float f = r.Value();
                    p = glm::mix(v[e.first], v[e.second], f);
                    normal = Math::SafeNormalize(glm::mix(normalOf(e.first), normalOf(e.second), f));
                    c = Color::LerpUnclamped(colourOf(e.first), colourOf(e.second), f);
                }
            }
            p += normal * shape.normalOffset;
            // Opposed normals can cancel out along an edge, and a zero direction would leave the
            // particle without any start velocity.
            dir = Math::IsNearlyZero(normal) ? Math::kUp : normal;
            if (shape.useMeshColors) tint = c;
            break;
        }
    }
    // The shape's own placement inside the node: positions are turned and shifted, directions only
    // turned.
    const Quaternion q = Math::Euler(shape.rotation);
    p = shape.position + q * p;
    dir = q * dir;
}

void ParticleSystem::EmitOne(const Matrix4& toSimulation, const Quaternion& rotationToSimulation) {
    // At the limit the birth is dropped for good: callers still advance their rate and burst
    // counters, so it is not made up later. A negative maxParticles counts as 0.
    if (static_cast<int>(_particles.size()) >= std::max(0, main.maxParticles)) return;
    Vector3 p, dir;
    Color tint;
    SampleShape(p, dir, tint);
    Particle q;
    q.position = Vector3(toSimulation * Vector4(p, 1.0f));
    // Only the rotation is applied, so in world space the node's scale affects where particles are
    // born but not how fast they start.
    q.velocity = rotationToSimulation * dir * main.startSpeed.Evaluate(_random);
    // The floor keeps the division of age by lifetime in Simulate finite.
    q.lifetime = std::max(1e-3f, main.startLifetime.Evaluate(_random));
    q.startSize = q.size = main.startSize.Evaluate(_random);
    q.rotation = main.startRotation.Evaluate(_random);
    q.startColor = q.color = main.startColor.Evaluate(_random) * tint;
    _particles.push_back(q);
}

void ParticleSystem::Emit(int count) {
    // World-space particles are converted once, at birth, and no longer follow the node. Local
    // ones stay in the node's frame, where the shape already is, so the identity serves. This
    // works on a system that isn't playing too, since Simulate ages particles before it checks
    // _playing.
    const bool world = main.simulationSpace == ParticleSimulationSpace::World;
    const Matrix4 m = world ? GetNode()->LocalToWorld() : Matrix4(1.0f);
    const Quaternion q = world ? GetNode()->Rotation() : Math::kIdentity;
    for (int i = 0; i < count; ++i) EmitOne(m, q);
}

void ParticleSystem::Simulate(float dt) {
    dt *= main.simulationSpeed;
    if (dt <= 0) return;
    const bool world = main.simulationSpace == ParticleSimulationSpace::World;
    const Matrix4 nodeMatrix = GetNode()->LocalToWorld();

    // Age and move the live ones first, so new particles start where they are born.
    const Vector3 gravity = Vector3(0, -9.81f, 0) * main.gravityModifier;
    const Matrix4 toWorld = world ? Matrix4(1.0f) : nodeMatrix;
    const Matrix4 fromWorld = world ? Matrix4(1.0f) : glm::inverse(nodeMatrix);
    // A w of 0 leaves out the translation. Going through the inverse matrix also undoes the node's
    // scale: under a uniform scale of 2, gravity becomes 4.905 local units, which is 9.81 again in
    // the world.
    const Vector3 localGravity = world ? gravity : Vector3(fromWorld * Vector4(gravity, 0.0f));
    const std::vector<ParticleSystemForceField*>* fields = nullptr;
    if (externalForces.enabled)
        if (auto* mgr = GetWorld().GetSystem<ParticleSystemManager>()) fields = &mgr->ForceFields();
    // Survivors slide down over the dead in place and keep their order. `out` never passes `i`, so
    // nothing is overwritten before it is read.
    std::size_t out = 0;
    for (std::size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += localGravity * dt;
        // A drag of 2 over 0.1 seconds keeps 80% of the velocity. The floor at 0 stops a long step
        // from reversing it.
        if (main.drag > 0) p.velocity *= std::max(0.0f, 1.0f - main.drag * dt);
        if (fields) {
            const Vector3 wp = Vector3(toWorld * Vector4(p.position, 1.0f));
            Vector3 wv = Vector3(toWorld * Vector4(p.velocity, 0.0f));
            for (ParticleSystemForceField* f : *fields) {
                // An empty influence list means that every registered field applies.
                bool listed = externalForces.influenceList.empty();
                for (auto& ref : externalForces.influenceList) listed = listed || ref.Get() == f;
                if (listed) f->Apply(wp, wv, dt, externalForces.multiplier);
            }
            p.velocity = Vector3(fromWorld * Vector4(wv, 0.0f));
        }
        p.position += p.velocity * dt;
        const float life = p.age / p.lifetime;
        // Taken from the start values each step and not from the current ones; otherwise the
        // curves would compound frame by frame.
        p.color = colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(life) : p.startColor;
        p.size = sizeOverLifetime.enabled ? p.startSize * sizeOverLifetime.size.Evaluate(life) : p.startSize;
        _particles[out++] = p;
    }
    _particles.resize(out);

    if (trigger.enabled && !trigger.colliders.empty()) {
        // Each collider owns one bit of a 32-bit mask, so only the first 32 are tested. The bit
        // follows the position in the list: reordering the colliders in play mixes up who was
        // inside what.
        const std::size_t n = std::min<std::size_t>(trigger.colliders.size(), 32);
        for (std::size_t c = 0; c < n; ++c) {
            Collider* col = ParticleTriggerCollider(trigger.colliders[c]);
            if (!col) continue;
            const std::uint32_t bit = 1u << c;
            for (Particle& p : _particles) {
                const Vector3 wp = Vector3(toWorld * Vector4(p.position, 1.0f));
                const bool inside = ParticleTriggerContains(*col, wp);
                // Only the step from outside to inside counts, so a particle that stays within a
                // collider triggers once until it has left and come back.
                const bool entered = inside && !(p.insideTriggers & bit);
                p.insideTriggers = inside ? (p.insideTriggers | bit) : (p.insideTriggers & ~bit);
                if (!entered) continue;
                // Killing only marks the particle as expired; the erase after the loops removes
                // it, so the walk over _particles isn't disturbed. The callback runs during that
                // same walk and must not emit into or clear this system.
                if (trigger.enter == ParticleTriggerAction::Kill) p.age = p.lifetime;
                else if (trigger.enter == ParticleTriggerAction::Callback && trigger.onEnter) trigger.onEnter(p, *col);
            }
        }
        _particles.erase(std::remove_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                         _particles.end());
    }

    // Everything above also runs for a system that isn't playing, so particles from a manual Emit
    // still age and die.
    if (!_playing) return;
    const Vector3 here = GetNode()->Position();
    if (_emitting && emission.enabled) {
        const Matrix4 toSim = world ? nodeMatrix : Matrix4(1.0f);
        const Quaternion rot = world ? GetNode()->Rotation() : Math::kIdentity;
        float count = emission.rateOverTime * dt;
        if (emission.rateOverDistance > 0 && _hasLastPosition)
            count += emission.rateOverDistance * Math::Distance(here, _lastPosition);
        // The fraction carries over between steps: a rate of 10 at 60 steps a second adds about
        // 0.167 each time, which makes one particle roughly every sixth step. Truncating without
        // the carry would emit none at all.
        _rateAccumulator += std::max(0.0f, count);
        const int n = static_cast<int>(_rateAccumulator);
        _rateAccumulator -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) EmitOne(toSim, rot);
        // Bursts are due once the cycle time passes them (each cycle `interval` apart).
        const float after = _time + dt;
        for (std::size_t b = 0; b < emission.bursts.size(); ++b) {
            const ParticleBurst& burst = emission.bursts[b];
            // Covers bursts added to the list after Play sized the counters.
            if (b >= _burstCyclesDone.size()) _burstCyclesDone.resize(b + 1, 0);
            int& done = _burstCyclesDone[b];
            // A burst with 0 cycles repeats until the time check ends the loop. For that, `at`
            // must advance on each pass, which the minimum interval of 0.001 ensures. For example,
            // a burst at 0 with interval 0.5 has its second cycle due at 0.5, so it fires in the
            // step that goes from 0.49 to 0.51.
            while (burst.cycles == 0 || done < burst.cycles) {
                const float at = burst.time + done * std::max(1e-3f, burst.interval);
                if (at >= after) break;
                for (int i = 0; i < burst.count; ++i) EmitOne(toSim, rot);
                ++done;
            }
        }
    }
    // Updated even while emission is off, so switching it back on doesn't count the whole distance
    // moved in between.
    _lastPosition = here;
    _hasLastPosition = true;
    _time += dt;
    _totalTime += dt;
    if (_time >= main.duration) {
        if (main.loop) {
            // Keeps the overshoot, so the loop doesn't drift: with a duration of 2, a time of 2.03
            // continues at 0.03. Clearing the counters lets the bursts fire again in the new
            // cycle.
            _time = std::fmod(_time, std::max(1e-3f, main.duration));
            std::fill(_burstCyclesDone.begin(), _burstCyclesDone.end(), 0);
        } else {
            _emitting = false;
        }
    }
    // A system that has stopped emitting counts as playing until its last particle is gone.
    if (!_emitting && _particles.empty()) _playing = false;
}

Bounds ParticleSystem::LocalBounds() const {
    if (_particles.empty()) return Bounds();
    float maxSize = 0;
    Vector3 mn = _particles[0].position, mx = mn;
    for (const Particle& p : _particles) {
        mn = glm::min(mn, p.position);
        mx = glm::max(mx, p.position);
        maxSize = std::max(maxSize, p.size);
    }
    Bounds b = Bounds::FromMinMax(mn, mx);
    // The box so far holds only the centres, in simulation space; the largest size makes room for
    // the quads around them.
    b.Expand(maxSize);
    return b;
}

void ParticleSystem::PrepareDraw() {
    const std::size_t n = _particles.size();
    _vertices.resize(n * 4);
    _colors.resize(n * 4);
    _uv.resize(n * 4);
    _corners.resize(n * 4);
    _indices.resize(n * 6);
    static const Vector2 kCorner[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    static const Vector2 kUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = _particles[i];
        const float c = std::cos(p.rotation * Math::kDeg2Rad), s = std::sin(p.rotation * Math::kDeg2Rad);
        for (int k = 0; k < 4; ++k) {
            const Vector2 v = kCorner[k] * p.size;
            // All four vertices sit at the particle's centre. The turned and scaled offset of each
            // corner travels apart, in the second UV set, so the mesh itself holds no facing
            // direction.
            _vertices[i * 4 + k] = p.position;
            _colors[i * 4 + k] = p.color;
            _uv[i * 4 + k] = kUV[k];
            // A plain 2D rotation: with size 2 and 90 degrees, the corner (-1, -1) becomes (1,
            // -1).
            _corners[i * 4 + k] = Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
        }
        const auto b = static_cast<std::uint32_t>(i * 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2; the second particle, for
        // example, uses 4, 5, 6 and 4, 6, 7.
        const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(tri, tri + 6, _indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
    // Copied into the mesh's own arrays, which keep their capacity from frame to frame.
    _mesh->SetVertices(_vertices);
    _mesh->SetColors(_colors);
    _mesh->SetUV(_uv);
    _mesh->SetUV2(_corners);
    _mesh->SetTriangles(_indices);
}

// --- force fields ---------------------------------------------------------------------------

void ParticleSystemForceField::Apply(const Vector3& position, Vector3& velocity, float dt, float multiplier) const {
    const Vector3 centre = GetNode()->Position();
    const Vector3 d = centre - position;
    const float dist = Math::Magnitude(d);
    if (dist > endRange) return;
    float strength = 1.0f;
    // Full strength up to startRange, then a linear fall to 0 at endRange: with 2 and 6, a
    // particle 3 away gets 0.75. When the ranges are equal, the field stays at full strength up to
    // its edge and the division is skipped.
    if (dist > startRange && endRange > startRange) strength = 1.0f - (dist - startRange) / (endRange - startRange);
    strength *= multiplier;
    velocity += directional * strength * dt;
    // Positive gravity pulls towards the centre, negative pushes away. At the centre itself the
    // direction is undefined, so the pull is left out.
    if (gravity != 0 && dist > 1e-5f) velocity += d / dist * gravity * strength * dt;
    if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * strength * dt);
}

void ParticleSystemForceField::OnEnable() { GetWorld().System<ParticleSystemManager>().Add(this); }
void ParticleSystemForceField::OnDisable() {
    if (auto* m = GetWorld().GetSystem<ParticleSystemManager>()) m->Remove(this);
}

// --- manager --------------------------------------------------------------------------------

void ParticleSystemManager::Add(ParticleSystem* s) {
    // Adding twice has no effect; a second entry would simulate the system twice per frame.
    if (std::find(_systems.begin(), _systems.end(), s) == _systems.end()) _systems.push_back(s);
}
void ParticleSystemManager::Remove(ParticleSystem* s) { _systems.erase(std::remove(_systems.begin(), _systems.end(), s), _systems.end()); }
void ParticleSystemManager::Add(ParticleSystemForceField* f) {
    if (std::find(_fields.begin(), _fields.end(), f) == _fields.end()) _fields.push_back(f);
}
void ParticleSystemManager::Remove(ParticleSystemForceField* f) { _fields.erase(std::remove(_fields.begin(), _fields.end(), f), _fields.end()); }

void ParticleSystemManager::AfterLateUpdate() {
    _simulating.assign(_systems.begin(), _systems.end());  // callbacks may add or remove
    for (ParticleSystem* s : _simulating) {
        // The copied list can still name a system that an earlier one's callback has just disabled
        // or destroyed, so the state is checked right before each step.
        if (s->IsDestroyed() || !s->IsActiveAndEnabled()) continue;
        s->Simulate(s->main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
}

}  // namespace gr
