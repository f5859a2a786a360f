#pragma once
// LoopSoundHandler: a looping sound that fades in when switched on and out when switched off
// (the source stops once silent), so a sound that flickers on and off does not click.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class AudioSource;

class LoopSoundHandler : public Component {
public:
    float _fadeTime = 0.25f;  // seconds from silent to full, real time
    float _volume = 1.0f;

    void SetSource(AudioSource* source);
    AudioSource* Source() const;
    void SetOn(bool on) { _on = on; }
    bool IsOn() const { return _on; }
    float Level() const { return _level; }

    void Start() override;
    void Update() override;

private:
    Ref<AudioSource> _source;
    bool _on = false;
    float _level = 0;
};

}  // namespace gr
