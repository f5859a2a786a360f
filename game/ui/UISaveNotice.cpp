#include "game/ui/UISaveNotice.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Text.h"

namespace gr {

void UISaveNotice::Start() { Show(false); }

void UISaveNotice::Update() {
    const bool failing = !StoredSettings::SaveError().empty();
    if (failing && !_wasFailing) {
        if (Text* t = _label.Get()) t->text = "Progress could not be saved: " + StoredSettings::SaveError() + ". Trying again at the next save.";
        _left = _showSeconds;
        Show(true);
    } else if (_left > 0) {
        _left -= Time::UnscaledDeltaTime();
        if (_left <= 0) Show(false);
    }
    _wasFailing = failing;
}

void UISaveNotice::Show(bool visible) {
    if (Text* t = _label.Get()) t->node().SetActive(visible);
}

}  // namespace gr
