/*
 * The counter sums frame rates and publishes their mean after 16 counted frames. The settings
 * handler applies the stored choices in Start; later changes go through SoundToggle or ShowFps,
 * which take effect at once and save.
 */
#include "game/ui/UIFPSCount.h"

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <string>

namespace gr {

void UIFPSCount::Start() {
    if (!_text) _text = Ref<Text>(GetComponent<Text>());
}

void UIFPSCount::Update() {
    const float dt = Time::UnscaledDeltaTime();
    // A zero frame time would add infinity to the sum; written this way, the test turns away NaN
    // too.
    if (!(dt > 0)) return;
    // This sums rates, not seconds: frames of 10 ms and 20 ms add 100 and 50, a mean of 75.
    _timer += 1.0f / dt;
    if (++_frameCount < 16) return;
    // So 60.5 shows as 60, and 61.5 as 62.
    _shown = static_cast<int>(std::nearbyint(_timer / 16.0f));  // the default rounding: half to even
    if (Text* t = _text.Get()) t->text = std::to_string(_shown);
    _timer = 0;
    _frameCount = 0;
}

bool UISetingsHandler::StoredSoundOn() { return StoredSettings::GetInt(kSoundKey, 1) != 0; }
bool UISetingsHandler::StoredShowFps() { return StoredSettings::GetInt(kFpsKey, 0) != 0; }
bool UISetingsHandler::SoundOn() const { return Audio::SoundOn(); }

void UISetingsHandler::Start() {
    Audio::SetSoundOn(StoredSoundOn());
    if (Node* fps = _fpsDisplay.Get()) fps->SetActive(StoredShowFps());
    ShowState();
}

void UISetingsHandler::Update() {
    if (Input::GetKeyDown(Key::M)) FlipSound();
    if (Input::GetKeyDown(Key::F)) ShowFps(!StoredShowFps());
}

void UISetingsHandler::SoundToggle(bool on) {
    Audio::SetSoundOn(on);
    StoredSettings::SetInt(kSoundKey, on ? 1 : 0);
    StoredSettings::Save();
    ShowState();
}

void UISetingsHandler::ShowFps(bool show) {
    if (Node* fps = _fpsDisplay.Get()) fps->SetActive(show);
    StoredSettings::SetInt(kFpsKey, show ? 1 : 0);
    StoredSettings::Save();
}

// Reads the audio layer, so it has to follow SetSoundOn.
void UISetingsHandler::ShowState() {
    if (Node* mark = _soundOffMark.Get()) mark->SetActive(!Audio::SoundOn());
}

}  // namespace gr
