#pragma once
// LoopSoundHandler: keeps a looping sound playing on this node's audio source and fades it in
// and out with SwitchOn, which its owner writes every frame (the mowing sound writes the
// character's IsMowing). It fades in ten times faster than it fades out: at the default rate
// switching on is heard within a frame, switching off dies away in about half a second.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class AudioClipsData;
class AudioSource;

class LoopSoundHandler : public Component {
public:
    bool SwitchOn = true;
    Ref<AudioClipsData> _idleSound;
    float _volumeSpeedUp = 10;
    // The current fade level, 0..1 (0 whenever the handler is enabled).
    float _volume = 0;

    AudioSource* Source() const { return _audioSource.Get(); }

    void OnEnable() override;
    void Update() override;

private:
    Ref<AudioSource> _audioSource;
};

}  // namespace gr
