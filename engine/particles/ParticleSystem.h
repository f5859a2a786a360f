#pragma once
// ParticleSystem: particles simulated on the CPU after LateUpdate (on scaled time unless told
// otherwise) and drawn as camera-facing quads, one batch (one draw) per system. The modules
// mirror what a designer sets: main (lifetime, speed, size, colour, gravity, space, cap),
// emission (rate over time and over distance, bursts), shape (cone, sphere, box, mesh edges or
// vertices), colour and size over lifetime, external force fields, and a trigger module.
#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

#include <functional>
#include <vector>

namespace gr {

class Collider;
class ParticleSystemForceField;

// A constant (min == max) or a uniform random value in min..max, drawn per particle.
struct MinMax {
    float min = 0, max = 0;
    MinMax(float constant = 0) : min(constant), max(constant) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Evaluate(Random& r) const { return min == max ? min : r.Range(min, max); }
};

// A constant colour or a random blend between two, drawn per particle.
struct MinMaxColor {
    Color min = Colors::kWhite, max = Colors::kWhite;
    MinMaxColor(Color constant = Colors::kWhite) : min(constant), max(constant) {}
    MinMaxColor(Color a, Color b) : min(a), max(b) {}
    Color Evaluate(Random& r) const { return min == max ? min : Color::LerpUnclamped(min, max, r.Value()); }
};

// Colour keys over 0..1 (linear between keys, held beyond the ends).
struct Gradient {
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
    // Opaque white fading to transparent at the end.
    static Gradient FadeOut(float fadeStart = 0.6f);
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShapeType { Cone, Sphere, Box, MeshEdge, MeshVertex, Point };
enum class ParticleTriggerAction { Ignore, Kill, Callback };

struct Particle {
    Vector3 position{0};  // in the system's simulation space
    Vector3 velocity{0};
    Color startColor = Colors::kWhite;
    Color color = Colors::kWhite;
    float startSize = 1, size = 1;
    float rotation = 0;      // degrees about the view axis
    float lifetime = 1;      // seconds it lives
    float age = 0;           // seconds it has lived
    std::uint32_t insideTriggers = 0;  // bit i: inside trigger collider i
};

struct ParticleBurst {
    float time = 0;   // seconds into each cycle of the system
    int count = 10;
    int cycles = 1;   // 0: every interval, forever
    float interval = 0.5f;
};

class ParticleSystem final : public Renderer {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        MinMax startLifetime{5.0f};
        MinMax startSpeed{5.0f};
        MinMax startSize{1.0f};
        MinMax startRotation{0.0f};
        MinMaxColor startColor;
        float gravityModifier = 0.0f;  // times 9.81 down
        float drag = 0.0f;             // velocity lost per second, as a fraction
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        bool playOnAwake = true;       // plays whenever the component becomes active and enabled
        int maxParticles = 1000;       // live particles at most; emission beyond is dropped
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
    } main;

    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;      // particles per second
        float rateOverDistance = 0.0f;   // particles per unit the emitter moves (world space)
        std::vector<ParticleBurst> bursts;
    } emission;

    struct ShapeModule {
        bool enabled = true;
        ParticleShapeType shapeType = ParticleShapeType::Cone;
        float angle = 25.0f;            // cone: spread of directions, degrees from +z
        float radius = 1.0f;            // cone base, sphere
        float radiusThickness = 1.0f;   // 1: from the whole volume, 0: from the surface
        Vector3 boxSize{1};
        MeshPtr mesh;                   // mesh edges / vertices, in the node's space
        float normalOffset = 0.0f;      // mesh shapes: start this far along the surface normal
        bool useMeshColors = true;      // mesh shapes: vertex colours tint the start colour
        Vector3 position{0};            // the shape's placement in the node's space
        Vector3 rotation{0};            // Euler degrees
    } shape;

    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;  // multiplies the start colour
    } colorOverLifetime;

    struct SizeOverLifetimeModule {
        bool enabled = false;
        Curve size = Curve::Linear(0, 1, 1, 0);  // multiplies the start size, over 0..1 of life
    } sizeOverLifetime;

    struct ExternalForcesModule {
        bool enabled = false;
        float multiplier = 1.0f;
        // Empty: every active force field; otherwise only these.
        std::vector<Ref<ParticleSystemForceField>> influenceList;
    } externalForces;

    struct TriggerModule {
        bool enabled = false;
        // Up to 32 colliders whose volume particles can enter.
        std::vector<Ref<Collider>> colliders;
        ParticleTriggerAction enter = ParticleTriggerAction::Kill;
        // Called for each particle entering a collider when `enter` is Callback; the particle
        // may be changed (set its age past its lifetime to remove it).
        std::function<void(Particle&, Collider&)> onEnter;
    } trigger;

    ParticleSystem();

    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives (or vanish with clear).
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not (within the live cap).
    void Emit(int count);
    // Advances the simulation (called by the particle system manager each frame).
    void Simulate(float dt);

    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && _emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    std::vector<Particle>& MutableParticles() { return _particles; }
    float Time() const { return _time; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    const Mesh* DrawMesh() const override { return _particles.empty() ? nullptr : _mesh.get(); }
    Matrix4 DrawMatrix() const override;
    Bounds LocalBounds() const override;
    void PrepareDraw() override;

    // The soft round sprite particles use unless their material says otherwise.
    static TexturePtr DefaultTexture();

private:
    void EmitOne(const Matrix4& toSimulation, const Quaternion& rotationToSimulation);
    void SampleShape(Vector3& position, Vector3& direction, Color& tint);
    // Calls f on this system and, with `withChildren`, on every system below it (inactive too).
    template <class F> void ForEachWithChildren(bool withChildren, F&& f);

    std::vector<Particle> _particles;
    MeshPtr _mesh;
    Random _random;
    float _time = 0;        // seconds into the current cycle
    float _totalTime = 0;   // seconds since Play
    float _rateAccumulator = 0, _distanceAccumulator = 0;
    std::vector<int> _burstCyclesDone;
    Vector3 _lastPosition{0};
    bool _hasLastPosition = false;
    bool _playing = false, _emitting = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> _edges;
    std::vector<Vector3> _vertices;
    std::vector<Color> _colors;
    std::vector<Vector2> _uv, _corners;
    std::vector<std::uint32_t> _indices;
};

// Pushes particles of systems with external forces on: a sphere of influence (full strength
// inside startRange, fading to none at endRange) with a constant directional force, a pull
// toward its centre (gravity), and drag.
class ParticleSystemForceField final : public Component {
public:
    float startRange = 0.0f;
    float endRange = 5.0f;
    Vector3 directional{0};        // world units per second squared
    float gravity = 0.0f;          // pull toward the centre, per second squared
    float drag = 0.0f;             // fraction of velocity lost per second

    // Changes `velocity` of a particle at world `position` over dt.
    void Apply(const Vector3& position, Vector3& velocity, float dt, float multiplier) const;

    void OnEnable() override;
    void OnDisable() override;
};

// Simulates every active particle system after LateUpdate.
class ParticleSystemManager final : public WorldSystem {
public:
    explicit ParticleSystemManager(World&) {}
    void AfterLateUpdate() override;
    void Add(ParticleSystem* s);
    void Remove(ParticleSystem* s);
    void Add(ParticleSystemForceField* f);
    void Remove(ParticleSystemForceField* f);
    const std::vector<ParticleSystemForceField*>& ForceFields() const { return _fields; }

private:
    std::vector<ParticleSystem*> _systems;
    std::vector<ParticleSystem*> _simulating;  // this frame's copy, reused
    std::vector<ParticleSystemForceField*> _fields;
};

}  // namespace gr
