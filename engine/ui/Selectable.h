#pragma once
// Selectable: the base of interactive controls. Its state (normal, highlighted under the mouse,
// pressed, disabled) tints the target graphic, fading over fadeDuration seconds of unscaled
// time; a control with Transition::None leaves its graphic alone.
//
// Button: onClick on a click (press and release on it), and on Click() from code.
// Toggle: a click flips isOn; the checkmark graphic shows while it is on.
// Slider: a value between minValue and maxValue shown by a fill rectangle (its anchors span
// the filled part) and an optional handle; pressing or dragging sets the value.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"

namespace gr {

class RectTransform;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerEnterHandler, public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic the transition tints; the node's own Graphic when left empty.
    Ref<Graphic> targetGraphic;

    // interactable, enabled, and not under a CanvasGroup that is not interactable.
    bool IsInteractable() const;
    State CurrentState() const;
    bool IsPressed() const { return _pressed; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    // Puts the tint at the state's colour at once (instant) or starts a fade.
    void ApplyState(bool instant);
    Graphic* Target() const;

private:
    bool _pressed = false;
    bool _hovered = false;
    Color _from = Color::White(), _to = Color::White();
    float _fadeElapsed = 0, _fadeTime = 0;
    State _shownState = State::Normal;
    bool _stateShown = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    // A click from code: onClick runs if the button is interactable.
    void Click();
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UIEvent<bool> onValueChanged;
    // Shown while the toggle is on.
    Ref<Graphic> graphic;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;

private:
    void ShowGraphic();
    bool _isOn = false;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.used = true; }
    // Moves the fill and handle rectangles to the value.
    void UpdateVisuals();

private:
    void SetFromPointer(Vector2 screen);
    float Clamp(float v) const;
    void Set(float v, bool notify);
    float _value = 0;
};

}  // namespace gr
