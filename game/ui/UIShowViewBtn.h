#pragma once
// UIShowViewBtn: a button's answers that show a view directly or through a channel; both do
// nothing while two or more fingers are down (a pinch is not a tap).
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameEvent.h"

namespace gr {

class UIShowViewBtn : public Component {
public:
    Ref<Node> _view;
    Ref<BoolEvent> _eventShowView;

    void ShowView(bool value);
    void SetActiveView(bool value);
};

// Reports a window's opening and closing on channels (each raised only when set).
class UIOpenCloseEventHandler : public Component {
public:
    Ref<VoidEvent> onOpen;
    Ref<VoidEvent> onClose;

    void OnEnable() override { Open(); }
    void Open();
    void Close();
    void OnClosing() { Close(); }
};

// Hides the whole user interface by sending its canvas to another display, and back.
class UIHide : public Component, public IPointerClickHandler {
public:
    Ref<Canvas> _canvas;
    bool IsHidding() const { return _isHidding; }
    void OnPointerClick(PointerEventData& e) override;

private:
    bool _isHidding = false;
};

}  // namespace gr
