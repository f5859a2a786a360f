#include "game/ui/UISaveNotice.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Text.h"

namespace gr {
namespace {

// The part of a store error a player can act on: "database or disk is full (the disk is full)"
// tells "the disk is full".
std::string Reason(const std::string& error) {
    const auto open = error.rfind(" ("), close = error.rfind(')');
    if (open != std::string::npos && close == error.size() - 1 && close > open + 2) return error.substr(open + 2, close - open - 2);
    return error;
}

}  // namespace

void UISaveNotice::Start() { Show(false); }

void UISaveNotice::Update() {
    const bool failing = !StoredSettings::SaveError().empty();
    if (failing && !_wasFailing) {
        if (Text* t = _label.Get()) t->text = "Progress not saved: " + Reason(StoredSettings::SaveError()) + ".\nTrying again at the next save.";
        _left = _showSeconds;
        Show(true);
    } else if (_left > 0) {
        _left -= Time::UnscaledDeltaTime();
        if (_left <= 0) Show(false);
    }
    _wasFailing = failing;
}

void UISaveNotice::Show(bool visible) {
    // The label sits on its band; the band is what comes and goes.
    Text* t = _label.Get();
    Node* band = t ? (t->node().Parent() && t->node().Parent() != &node() ? t->node().Parent() : &t->node()) : nullptr;
    if (band) band->SetActive(visible);
}

}  // namespace gr
