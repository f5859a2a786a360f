#pragma once
// BonusGrassCollect: on a collecting object (a sack, a cart). For a few seconds it turns the
// saw's clippings into a stream that flies into this object: after 2 seconds the particles live
// longer, fly faster and follow this object's force field into its trigger; after 10 seconds
// they are as they were.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class ParticleSystem;

class BonusGrassCollect : public Component {
public:
    static constexpr float kRetrySeconds = 0.15f;
    static constexpr float kStartSeconds = 2.0f;
    static constexpr float kEndSeconds = 10.0f;

    struct ParticleDefaultSettings {
        bool ParticleExForcesModule = false;
        bool ParticleTriggerModule = false;
        float StartLifetime = 0;
        float StartSpeedMin = 0, StartSpeedMax = 0;
    };

    // The saw's particle system (found among the saw bonus's children when not given).
    void SetParticles(ParticleSystem* particles);
    ParticleSystem* Particles() const;
    bool IsActive() const { return _active; }
    // Does nothing: the sack does not grow.
    void GrowSack() {}

    void Start() override;

private:
    Routine Collect();

    Ref<ParticleSystem> _particles;
    ParticleDefaultSettings _particleDefaultSettings;
    bool _active = false;
};

}  // namespace gr
