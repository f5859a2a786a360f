/*
 * Answers clicks by raising a channel or switching a node, skipping whatever is not set.
 */
#include "game/ui/UIShowViewBtn.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"

namespace gr {

void UIShowViewBtn::ShowView(bool value) {
    if (Input::TouchCount() >= 2) return;
    if (BoolEvent* e = _eventShowView.Get()) e->Raise(value);
}

void UIShowViewBtn::SetActiveView(bool value) {
    if (Input::TouchCount() >= 2) return;
    if (Node* v = _view.Get()) v->SetActive(value);
}

void UIOpenCloseEventHandler::Open() {
    if (VoidEvent* e = onOpen.Get()) e->Raise(Void{});
}

void UIOpenCloseEventHandler::Close() {
    if (VoidEvent* e = onClose.Get()) e->Raise(Void{});
}

void UIHide::OnPointerClick(PointerEventData&) {
    _isHidding = !_isHidding;
    // The flag decides, not the canvas's current display: the first click sends it to 1, the
    // second back to 0.
    if (Canvas* c = _canvas.Get()) c->targetDisplay = _isHidding ? 1 : 0;
}

}  // namespace gr
