/*
 * Runs one routine from Start that waits for a particle system, records its lifetime, speeds and
 * module switches, overrides them for a while and then writes the recorded values back. The system
 * is held through a Ref and fetched again after each wait, because it may be destroyed while the
 * routine sleeps.
 */
#include "game/grass/BonusGrassCollect.h"

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/player/SawBonus.h"

namespace gr {

void BonusGrassCollect::SetParticles(ParticleSystem* particles) { _particles = Ref<ParticleSystem>(particles); }
ParticleSystem* BonusGrassCollect::Particles() const { return _particles.Get(); }

void BonusGrassCollect::Start() { StartRoutine(Collect()); }

Routine BonusGrassCollect::Collect() {
    while (!_particles) {
        if (SawBonus* bonus = GetWorld().FindObjectOfType<SawBonus>())
            if (ParticleSystem* p = bonus->GetComponentInChildren<ParticleSystem>()) _particles = Ref<ParticleSystem>(p);
        // Tested again so that a system found in this pass is used at once and only a failed
        // search waits.
        if (!_particles) co_await Seconds(kRetrySeconds);
    }
    // Non-null here, since nothing waits between the loop's last test and this line. The settings
    // must be read before the overrides below replace them.
    ParticleSystem* p = _particles.Get();
    _particleDefaultSettings.ParticleExForcesModule = p->externalForces.enabled;
    _particleDefaultSettings.ParticleTriggerModule = p->trigger.enabled;
    _particleDefaultSettings.StartLifetime = p->main.startLifetime.max;
    _particleDefaultSettings.StartSpeedMin = p->main.startSpeed.min;
    _particleDefaultSettings.StartSpeedMax = p->main.startSpeed.max;

    co_await Seconds(kStartSeconds);
    // A system lost during the wait skips the overrides, and _active stays false.
    if ((p = _particles.Get())) {
        Log::Info("<color=green>Bonus Level Grass Collect active</color>");
        _active = true;
        p->main.startLifetime = MinMax(5);
        p->main.startSpeed = MinMax(30);
        p->externalForces.enabled = true;
        p->externalForces.influenceList.clear();
        if (auto* field = GetComponent<ParticleSystemForceField>()) p->externalForces.influenceList.emplace_back(field);
        p->trigger.enabled = true;
        if (auto* collider = GetComponent<Collider>()) p->trigger.colliders.emplace_back(collider);
    }

    // Both times count from the moment the settings were read, so the override lasts 10 - 2 = 8
    // seconds.
    co_await Seconds(kEndSeconds - kStartSeconds);
    if ((p = _particles.Get())) {
        Log::Info("<color=red>Bonus Level Grass Collect disabled</color>");
        _active = false;
        p->main.startLifetime = MinMax(_particleDefaultSettings.StartLifetime);
        p->main.startSpeed = MinMax(_particleDefaultSettings.StartSpeedMin, _particleDefaultSettings.StartSpeedMax);
        p->externalForces.enabled = _particleDefaultSettings.ParticleExForcesModule;
        p->trigger.enabled = _particleDefaultSettings.ParticleTriggerModule;
    }
}

}  // namespace gr
